#pragma once
// The grouped form of the settings pages: a scrolling column of sections, each with an optional
// header, its rows on a rounded panel and an optional footer. Pages hear when they are shown and
// hidden; LiveUpdate re-runs a piece of view code whenever an observable it read changes.

#include "Pierwick/core/Observable.h"
#include "Pierwick/core/Preferences.h"
#include "Pierwick/ui/ScaledFont.h" // the pages' smaller and larger texts

#include "Platform/Lifetime.h"
#include "Platform/MainLoop.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>
#include <initializer_list>
#include <variant>

namespace pierwick {

// Names on a control the settings it shows and changes (their keys), so the pages can be held
// against the settings table and the defaults.
void markSettings(QWidget& control, std::initializer_list<const char*> keys);
// The keys marked on `control`; empty when none are.
QStringList markedSettings(const QWidget& control);

// Runs `update` now and again after every change of what it read, on the main loop.
class LiveUpdate {
  public:
    LiveUpdate(platform::MainLoop& loop, std::function<void()> update);

  private:
    void run();

    platform::MainLoop& loop_;
    std::function<void()> update_;
    platform::Lifetime life_;
};

class FormSection : public QWidget {
    Q_OBJECT

  public:
    explicit FormSection(const QString& header = {}, QWidget* parent = nullptr);
    // A full-width row.
    QWidget* addRow(QWidget* row);
    // A row with a label on the leading side and a control on the trailing side.
    QWidget* addLabeledRow(const QString& label, QWidget* control);
    void setFooter(const QString& text);
    // A control below the panel, such as a button that leads on.
    QWidget* addFooter(QWidget* footer);
    // A control at the trailing end of the header row, such as a refresh button.
    QWidget* addHeaderAccessory(QWidget* accessory);
    QVBoxLayout& rows() { return *rows_; }

  private:
    QVBoxLayout* rows_;
    QVBoxLayout* column_;
    QHBoxLayout* header_ = nullptr;
};

class SettingsPage : public QScrollArea {
    Q_OBJECT

  public:
    explicit SettingsPage(QWidget* parent = nullptr);
    FormSection* addSection(const QString& header = {});
    // A section made elsewhere, added below the others.
    void addSection(FormSection* section);
    std::function<void()> onAppear;
    std::function<void()> onDisappear;

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    QVBoxLayout* column_;
};

// A checkbox bound both ways to a Bool setting.
class SettingToggle : public QCheckBox {
    Q_OBJECT

  public:
    SettingToggle(const QString& title, StoredSetting<bool>& setting, QWidget* parent = nullptr);

  private:
    Subscription subscription_;
};

// A tile or swatch that shows whether it is the chosen one, also to assistive technology (as its
// checked state). A click reports the choice; only the owner changes what is chosen.
class ChoiceButton : public QAbstractButton {
    Q_OBJECT

  public:
    explicit ChoiceButton(QWidget* parent = nullptr);
    void setChosen(bool chosen) { setChecked(chosen); }
    bool isChosen() const { return isChecked(); }

  protected:
    void nextCheckState() override {}
};

// A button drawn as a link: its text in the accent colour of the moment, no frame.
class LinkButton : public QAbstractButton {
    Q_OBJECT

  public:
    explicit LinkButton(const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

class SecondaryTextColor;

// A label with a symbol before its text, in a colour of its own or in the text or the secondary text
// colour of what holds it, following the palette as it changes (light to dark and back).
class SymbolLabel : public QWidget {
    Q_OBJECT

  public:
    // The colours that follow the palette.
    enum class Ink { text, secondary };
    using Colour = std::variant<QColor, Ink>;

    SymbolLabel(const QString& symbol, const QString& text, const Colour& colour, bool small = true,
                QWidget* parent = nullptr);
    void set(const QString& symbol, const QString& text, const Colour& colour);
    QString text() const { return text_->text(); }
    // A row's value: one line at its own width, so the values of a column line up at the trailing edge.
    void keepOnOneLine();

  private:
    void draw(const QColor& color);

    QLabel* icon_;
    QLabel* text_;
    bool small_;
    QString symbol_;
    SecondaryTextColor* follower_ = nullptr; // while the colour follows the palette
};

// A text for a button, check box or menu entry shown as written: "&" stays "&", not a mnemonic mark.
QString literalText(QString text);

namespace Colors {
QColor orange();
QColor green();
QColor red();
} // namespace Colors

} // namespace pierwick
