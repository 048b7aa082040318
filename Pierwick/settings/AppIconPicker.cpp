#include "AppIconPicker.h"

#include "Pierwick/ui/SettingsForm.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

namespace pierwick {

AppIconTile::AppIconTile(AppIconOption option, QWidget* parent) : ChoiceButton(parent), option_(option) {
    setFixedSize(sizeHint());
    setText(QString::fromStdString(AppIcons::displayName(option)));
    setAccessibleName(text());
}

void AppIconTile::setPicture(const std::optional<std::string>& file) {
    picture_ = QPixmap();
    if (file) {
        // Read at the size it is drawn: the files are far larger than a tile.
        QImageReader reader(QString::fromStdString(*file));
        const qreal ratio = devicePixelRatioF();
        reader.setScaledSize(
            reader.size().scaled(QSize(kPictureSide, kPictureSide) * ratio, Qt::KeepAspectRatio));
        picture_ = QPixmap::fromImage(reader.read());
        picture_.setDevicePixelRatio(ratio);
    }
    update();
}

void AppIconTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF art((width() - kPictureSide) / 2.0, 4, kPictureSide, kPictureSide);
    if (!picture_.isNull()) {
        p.drawPixmap(art.toRect(), picture_);
    } else {
        QColor grey = palette().color(QPalette::WindowText);
        grey.setAlphaF(0.1);
        QPainterPath placeholder;
        placeholder.addRoundedRect(art, 14, 14);
        p.fillPath(placeholder, grey);
    }
    if (isChosen()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 3));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(art.adjusted(-1.5, -1.5, 1.5, 1.5), 16, 16);
    }
    p.setFont(scaledFont(font(), 0.85));
    QColor text = palette().color(QPalette::WindowText);
    if (!isChosen()) text.setAlphaF(0.55);
    p.setPen(text);
    p.drawText(QRectF(0, art.bottom() + 7, width(), height() - art.bottom() - 7),
               Qt::AlignHCenter | Qt::AlignTop, this->text());
}

AppIconPicker::AppIconPicker(UserDefaults& defaults, AppIcon& icons, QWidget* parent)
    : QWidget(parent), defaults_(defaults), icons_(icons) {
    markSettings(*this, {AppIcons::kKey});
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(14);
    for (std::string_view name : EnumNames<AppIconOption>::names) {
        auto* tile = new AppIconTile(*fromRaw<AppIconOption>(name), this);
        tiles_.push_back(tile);
        row->addWidget(tile, 1, Qt::AlignHCenter);
        connect(tile, &QAbstractButton::clicked, this, [this, tile] {
            defaults_.set(AppIcons::kKey, platform::Value(std::string(rawValue(tile->option()))));
            icons_.apply(tile->option()); // heard below: the tiles follow
        });
    }
    // An icon applied elsewhere (pierwick set appIcon …) shows here too while the window is open.
    applications_ = icons_.applications().observe([this] { reload(); });
    reload();
}

void AppIconPicker::reload() {
    // Only an exact stored value marks a tile; anything else marks none (and the Dock shows Razo).
    // A tile is touched only when its mark changes, and its picture only when the look does: every
    // settings change applies the icon again, mostly the same one.
    auto stored = defaults_.stringForKey(AppIcons::kKey).value_or("rise");
    const Look look{palette().color(QPalette::Window).lightness() < 128, devicePixelRatioF()};
    const bool newLook = look_ != look;
    look_ = look;
    for (auto* tile : tiles_) {
        tile->setChosen(stored == rawValue(tile->option()));
        if (newLook)
            tile->setPicture(icons_.image(tile->option(), {AppIcon::Variant::Style::regular, look.dark}));
    }
}

void AppIconPicker::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) reload();
    QWidget::changeEvent(event);
}

void AppIconPicker::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    reload();
}

} // namespace pierwick
