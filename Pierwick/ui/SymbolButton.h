#pragma once
// A plain button showing a system symbol in the text colour. A change of its symbol is a replace
// transition on the main loop: the old symbol shrinks and fades out while the new one grows in and
// fades in, over kReplaceSeconds, eased out.

#include "Motion.h"

#include <QToolButton>

namespace pierwick {

class SymbolButton : public QToolButton {
    Q_OBJECT

  public:
    static constexpr double kReplaceSeconds = 0.25;
    // The size the old symbol shrinks to, and the new one grows from, as a share of the full size.
    static constexpr double kReplaceScale = 0.6;

    SymbolButton(const QString& symbol, int size, platform::MainLoop& loop, QWidget* parent = nullptr);

    // The symbol shown, or being brought in.
    const QString& symbol() const { return symbol_; }
    void setSymbol(const QString& symbol);
    // How far the replacement has come: 1 when none is under way.
    double replaceProgress() const { return progress_; }

  private:
    void showReplacing(double progress);

    QString symbol_;
    QString leaving_;
    double progress_ = 1;
    Motion replace_;
};

} // namespace pierwick
