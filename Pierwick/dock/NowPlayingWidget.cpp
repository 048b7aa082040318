/*
 * Builds a row of cover, texts, volume slider and transport buttons and redraws it from a stored
 * copy of the player's state. The constructor fills the row once; later setInfo replaces info_ and
 * calls the show methods, which read that copy, the slider state and the palette. User input goes
 * the other way: button clicks leave through onCommand_, while slider movements enter slider_,
 * which holds the volume callback. The slider control and slider_ are separate objects, so each
 * path has to carry the value from one to the other.
 */
#include "NowPlayingWidget.h"

#include "Pierwick/ui/ElidedLabel.h"
#include "Pierwick/ui/ScaledFont.h"
#include "Pierwick/ui/SecondaryTextColor.h"
#include "Pierwick/ui/SymbolButton.h"
#include "Pierwick/ui/SystemSymbol.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QVBoxLayout>

namespace pierwick {

NowPlayingWidget::NowPlayingWidget(const NowPlayingInfo& info,
                                   std::function<void(NowPlayingService::Command)> onCommand,
                                   std::function<void(int)> onVolume, platform::MainLoop& loop,
                                   QWidget* parent)
    : QWidget(parent), info_(info), onCommand_(std::move(onCommand)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    artwork_ = new QLabel(this);
    artwork_->setFixedSize(kArtworkSide, kArtworkSide);
    artwork_->setAlignment(Qt::AlignCenter);
    row->addWidget(artwork_, 0, Qt::AlignVCenter);

    auto* column = new QWidget(this);
    column->setMinimumWidth(140);
    column->setMaximumWidth(200);
    auto* texts = new QVBoxLayout(column);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    title_ = new ElidedLabel(column);
    QFont headline = title_->font();
    headline.setBold(true);
    title_->setFont(headline);
    artist_ = new ElidedLabel(column);
    artist_->setFont(scaledFont(artist_->font(), 0.92));
    new SecondaryTextColor(*artist_);
    for (QLabel* l : {title_, artist_})
        texts->addWidget(l);
    auto* volumeRow = new QHBoxLayout;
    volumeRow->setSpacing(4);
    speaker_ = new QLabel(column);
    // The fixed width keeps the slider from shifting when the speaker symbol changes with the
    // volume.
    speaker_->setFixedWidth(14);
    sliderControl_ = new QSlider(Qt::Horizontal, column);
    sliderControl_->setRange(0, 100);
    sliderControl_->setFixedWidth(96);
    volumeRow->addWidget(speaker_, 0, Qt::AlignVCenter);
    volumeRow->addWidget(sliderControl_, 0, Qt::AlignVCenter);
    volumeRow->addStretch();
    texts->addLayout(volumeRow);
    row->addWidget(column, 0, Qt::AlignVCenter);
    row->addStretch();

    auto* controls = new QHBoxLayout;
    controls->setSpacing(14);
    controls->addWidget(transportButton("backward.fill", 16, NowPlayingService::Command::previous, loop));
    // playPauseSymbol() reads info_, which the initialiser list has already set. This button is
    // kept because showTexts() changes its symbol on each update; the other two keep theirs.
    playPause_ = transportButton(playPauseSymbol(), 22, NowPlayingService::Command::playPause, loop);
    controls->addWidget(playPause_);
    controls->addWidget(transportButton("forward.fill", 16, NowPlayingService::Command::next, loop));
    row->addLayout(controls);

    slider_.onVolume = std::move(onVolume);
    slider_.appear(info_.volume);
    // Set before the signals are connected, so the starting volume is not passed to moved() as if
    // the user had dragged to it.
    sliderControl_->setValue(static_cast<int>(slider_.volume()));
    // Press and release bracket a mouse drag. A change by keyboard or wheel arrives as
    // valueChanged alone, outside such a pair.
    connect(sliderControl_, &QSlider::sliderPressed, this, [this] { slider_.beginEditing(); });
    connect(sliderControl_, &QSlider::sliderReleased, this, [this] { slider_.endEditing(); });
    // The widget sets the value only with signals blocked: every change heard here is the user's.
    connect(sliderControl_, &QSlider::valueChanged, this, [this](int value) {
        slider_.moved(value);
        showSpeaker();
    });
    // Needs title_, artist_ and playPause_, so it comes after all three have been created.
    showTexts();
    // The artwork's fill and the symbols are drawn from the palette, here and after every change of it.
    new SecondaryTextColor(*this, [this](const QPalette&) {
        showArtwork();
        showSpeaker();
    });
}

QString NowPlayingWidget::playPauseSymbol() const {
    return info_.isPlaying ? "pause.fill" : "play.fill";
}

SymbolButton* NowPlayingWidget::transportButton(const QString& symbol, int size,
                                                NowPlayingService::Command command,
                                                platform::MainLoop& loop) {
    auto* button = new SymbolButton(symbol, size, loop, this);
    // The command is captured by value because the parameter is gone by the time of a click. An
    // empty onCommand_ is checked for, as calling an empty std::function throws.
    connect(button, &QToolButton::clicked, this, [this, command] {
        if (onCommand_) onCommand_(command);
    });
    return button;
}

void NowPlayingWidget::setInfo(const NowPlayingInfo& info) {
    // Compared before info_ is overwritten. With 40 stored and 40 reported again, say with a new
    // title, the slider is left alone, so a value the user has just chosen is not pushed back to
    // 40.
    const bool volumeChanged = info.volume != info_.volume;
    info_ = info;
    showTexts();
    if (volumeChanged) {
        slider_.playerVolumeChanged(info_.volume);
        // Without the blocker setValue would emit valueChanged, and the player's own volume would
        // be treated as a move by the user. The value is read back from slider_ rather than from
        // info_, because slider_ decides whether the player's volume applies during a drag.
        QSignalBlocker quiet(sliderControl_);
        sliderControl_->setValue(static_cast<int>(slider_.volume()));
    }
    showArtwork();
    showSpeaker();
}

void NowPlayingWidget::showTexts() {
    title_->setFullText(QString::fromStdString(info_.title));
    artist_->setFullText(QString::fromStdString(info_.artist));
    playPause_->setSymbol(playPauseSymbol());
}

void NowPlayingWidget::showSpeaker() {
    speaker_->setPixmap(SystemSymbol::pixmap(slider_.speakerSymbol(), 12, SecondaryTextColor::of(palette()),
                                             devicePixelRatioF()));
}

void NowPlayingWidget::showArtwork() {
    const qreal ratio = devicePixelRatioF();
    // The pixmap is sized in device pixels but painted in logical ones: at a ratio of 2 it has 112
    // by 112 pixels, while the painter still works in a 56 by 56 square.
    QPixmap square(QSize(kArtworkSide, kArtworkSide) * ratio);
    square.setDevicePixelRatio(ratio);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, kArtworkSide, kArtworkSide), 8, 8);
    painter.setClipPath(clip);
    // A faint tint of the text colour lies under everything, so it also shows through the
    // transparent parts of a cover.
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlphaF(0.1);
    painter.fillRect(QRectF(0, 0, kArtworkSide, kArtworkSide), fill);
    if (const auto& art = info_.artwork) {
        // QImage wraps the bytes without copying them, so info_ must keep the artwork alive until
        // drawing ends. Rows are tightly packed at four bytes a pixel.
        QImage image(art->rgba.data(), art->width, art->height, art->width * 4, QImage::Format_RGBA8888);
        // Fill the square keeping the proportions; what lies outside is cut off.
        QImage scaled = image.scaled(QSize(kArtworkSide, kArtworkSide) * ratio,
                                     Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // The centred part of the scaled image, in device pixels. A 600 by 400 cover at ratio 2 is
        // scaled to 168 by 112, so the source starts at x = 28, y = 0 and is 112 by 112.
        QRectF source((scaled.width() - kArtworkSide * ratio) / 2,
                      (scaled.height() - kArtworkSide * ratio) / 2, kArtworkSide * ratio,
                      kArtworkSide * ratio);
        painter.drawImage(QRectF(0, 0, kArtworkSide, kArtworkSide), scaled, source);
    } else {
        const int side = 22;
        painter.drawPixmap(
            (kArtworkSide - side) / 2, (kArtworkSide - side) / 2,
            SystemSymbol::pixmap("music.note", side, SecondaryTextColor::of(palette()), ratio));
    }
    // Painting has to end before the pixmap is handed to the label, which would otherwise share it
    // with an active painter.
    painter.end();
    artwork_->setPixmap(square);
    artwork_->setProperty("showsPicture", info_.artwork != nullptr);
}

} // namespace pierwick
