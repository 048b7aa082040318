/*
 * Turns the preview model into a laid-out, painted card. Model changes are gathered into one
 * rebuild, which measures the header, makes or reuses the child widgets, places them and leaves
 * the total in size_ for the size hints. paintEvent draws just the card, the widget's backdrop and
 * the header, while the tiles and the widget are children that paint themselves. Both methods work
 * out the header from the same constants, so a change in one has to be matched in the other.
 */
#include "PreviewView.h"

#include "CalendarWidget.h"
#include "NowPlayingWidget.h"
#include "WindowTile.h"
#include "WindowTileActions.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace pierwick {

namespace {

constexpr int kHeadlinePixels = 13;

// Used for measuring in rebuild and for drawing in paintEvent, so the reserved width fits the
// painted name.
QFont headline(const QFont& base) {
    QFont f = base;
    f.setPixelSize(kHeadlinePixels);
    f.setWeight(QFont::DemiBold);
    return f;
}

} // namespace

PreviewView::PreviewView(PreviewModel& model, Context context, QWidget* parent)
    : QWidget(parent), model_(model), c_(context) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Each value that rebuild reads from the model or the preferences needs an observer here, or
    // its change would not show until something else changed.
    auto stale = [this] { markStale(); };
    subscriptions_.push_back(model_.appName.observe(stale));
    subscriptions_.push_back(model_.appIcon.observe(stale));
    subscriptions_.push_back(model_.windows.observe(stale));
    subscriptions_.push_back(model_.thumbnails.observe(stale));
    subscriptions_.push_back(model_.orientation.observe(stale));
    subscriptions_.push_back(model_.widget.observe(stale));
    subscriptions_.push_back(model_.nowPlaying.observe(stale));
    subscriptions_.push_back(model_.events.observe(stale));
    subscriptions_.push_back(model_.calendarAuthorized.observe(stale));
    subscriptions_.push_back(c_.preferences.thumbnailWidth.observe(stale));
    rebuild();
}

// The first change posts a sync and later ones find stale_ set, so a run of model changes costs
// one rebuild. If sync was called directly in between, the posted call finds nothing to do.
void PreviewView::markStale() {
    if (stale_) return;
    stale_ = true;
    c_.platform.mainLoop.post(life_.guard([this] { sync(); }));
}

void PreviewView::sync() {
    if (stale_) rebuild();
}

void PreviewView::rebuildWidget() {
    const auto& kind = model_.widget.get();
    const auto& info = model_.nowPlaying.get();
    using Kind = PreviewModel::Widget::Kind;
    // A now-playing kind without info counts as no widget.
    const bool nowPlaying = kind && kind->kind == Kind::nowPlaying && info;
    // The now-playing widget stays while the same player shows, so a drag of its slider goes on.
    if (nowPlaying && nowPlaying_ && widgetKind_ == kind) {
        nowPlaying_->setInfo(*info);
        return;
    }
    delete widget_;
    widget_ = nullptr;
    nowPlaying_ = nullptr;
    widgetKind_ = kind;
    if (nowPlaying) {
        nowPlaying_ = new NowPlayingWidget(
            *info,
            [this](NowPlayingService::Command command) {
                if (model_.onPlayerCommand) model_.onPlayerCommand(command);
            },
            [this](int volume) {
                if (model_.onPlayerVolume) model_.onPlayerVolume(volume);
            },
            c_.platform.mainLoop, this);
        widget_ = nowPlaying_;
    } else if (kind && kind->kind == Kind::calendar) {
        // The calendar widget is not updated in place: each rebuild makes a new one with the
        // current events and time.
        widget_ = new CalendarWidget(
            model_.events.get(), model_.calendarAuthorized.get(),
            [this] {
                if (model_.onRequestCalendarAccess) model_.onRequestCalendarAccess();
            },
            c_.platform.mainLoop.nowWall(), this);
    }
    // A child added to a parent that is already visible stays hidden until it is shown.
    if (widget_) widget_->show();
}

QRect PreviewView::cardRect() const {
    return rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
}

QPainterPath PreviewView::cardShape() const {
    QPainterPath card;
    // The half pixel keeps the one-pixel edge on whole pixels: for a card starting at x 16 the
    // path runs at 16.5 and the pen covers 16 to 17.
    card.addRoundedRect(QRectF(cardRect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    return card;
}

void PreviewView::setTranslucent(bool translucent) {
    if (translucent == translucent_) return;
    translucent_ = translucent;
    update();
}

void PreviewView::rebuild() {
    // Cleared before the model is read, so a change arriving during the rebuild marks the view
    // stale again.
    stale_ = false;
    name_ = QString::fromStdString(model_.appName.get());
    const auto& iconPicture = model_.appIcon.get();
    // The picture is converted to a QImage just when the model holds a different one, not on each
    // rebuild.
    if (iconPicture != iconPicture_) {
        iconPicture_ = iconPicture;
        icon_ = iconPicture ? WindowTile::imageOf(*iconPicture) : QImage();
    }

    // The header: icon, then the name.
    const QFontMetrics metrics(headline(font()));
    int headerWidth = 2 * kHeaderPadding + metrics.horizontalAdvance(name_);
    if (!icon_.isNull()) headerWidth += kIconSize + kHeaderSpacing;

    rebuildWidget();
    const QSize widgetSize = widget_ ? widget_->sizeHint() : QSize();
    const int widgetAreaWidth = widget_ ? widgetSize.width() + 2 * kWidgetPadding : 0;

    // The grid of tiles, by window number; tiles of windows that left are dropped.
    const double width = c_.preferences.thumbnailWidth.get();
    const auto& windows = model_.windows.get();
    const auto& thumbnails = model_.thumbnails.get();
    std::map<std::uint32_t, WindowTile*> kept;
    order_.clear();
    for (const WindowInfo& w : windows) {
        WindowTile* tile = nullptr;
        // Taking a reused tile out of tiles_ leaves behind the ones to delete. A number listed
        // twice is by then in kept, so its second entry gets no tile and is skipped.
        if (auto it = tiles_.find(w.id); it != tiles_.end()) {
            tile = it->second;
            tiles_.erase(it);
        } else if (!kept.count(w.id)) {
            tile = new WindowTile(c_.platform, c_.accent, this);
        }
        if (!tile) continue;
        auto picture = thumbnails.find(w.id);
        tile->set(w, picture == thumbnails.end() ? nullptr : picture->second, width);
        tile->onAction = [this] {
            if (model_.onFinish) model_.onFinish();
        };
        kept[w.id] = tile;
        order_.push_back(tile);
    }
    // The deletion is deferred so that a tile still handling an event can return from it first.
    for (auto& [id, tile] : tiles_)
        tile->deleteLater();
    tiles_ = std::move(kept);

    const int columns = model_.columns();
    // Rounds up: 5 tiles in 3 columns give (5 + 2) / 3 = 2 rows. The division needs at least one
    // column.
    const int rows = order_.empty() ? 0 : static_cast<int>((order_.size() + columns - 1) / columns);
    const int tileWidth = static_cast<int>(std::lround(width));
    const int tileHeight =
        WindowTileActions::pictureHeight(width) + WindowTile::kSpacing + WindowTile::kTitleHeight;
    const int gridWidth = order_.empty() ? 0 : columns * tileWidth + (columns - 1) * kGridSpacing;
    const int gridHeight = rows == 0 ? 0 : rows * tileHeight + (rows - 1) * kGridSpacing;

    const int contentWidth = std::max({headerWidth, widgetAreaWidth, gridWidth});
    int contentHeight = kHeaderHeight;
    if (widget_) {
        // The widget fills the card's width, inside its own rounded area.
        widget_->setGeometry(kMargin + kPadding + kWidgetPadding,
                             kMargin + kPadding + contentHeight + kSpacing + kWidgetPadding,
                             contentWidth - 2 * kWidgetPadding, widgetSize.height());
        contentHeight += kSpacing + widgetSize.height() + 2 * kWidgetPadding;
    }
    // Taken before the grid's own height is added. Without a widget it is 16 + 12 + 20 + 10 = 58;
    // a widget 100 high brings contentHeight to 20 + 10 + 100 + 16 = 146 and the grid's top to
    // 184.
    const int gridTop = kMargin + kPadding + contentHeight + kSpacing;
    if (!order_.empty()) contentHeight += kSpacing + gridHeight;

    // The grid is centred under the header; each tile reaches a little beyond its picture's corner.
    const int gridLeft = kMargin + kPadding + (contentWidth - gridWidth) / 2;
    for (std::size_t i = 0; i < order_.size(); ++i) {
        // Tiles fill row by row: with 3 columns, index 4 lands in column 1 of row 1, both counted
        // from 0.
        const int column = static_cast<int>(i) % columns;
        const int row = static_cast<int>(i) / columns;
        order_[i]->move(gridLeft + column * (tileWidth + kGridSpacing) - WindowTile::kOverhang,
                        gridTop + row * (tileHeight + kGridSpacing) - WindowTile::kOverhang);
        order_[i]->show();
    }
    size_ = QSize(contentWidth + 2 * (kMargin + kPadding), contentHeight + 2 * (kMargin + kPadding));
    // The size it shows at is its holder's to set (the panel glides to it); alone it takes its own.
    resize(size_);
    updateGeometry();
    update();
}

void PreviewView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The card: the window colour with a hairline edge. Without a compositor nothing would show through
    // it, so it is opaque, and drawn without soft edges, which would only darken there.
    const QPainterPath card = cardShape();
    QColor fill = palette().color(QPalette::Window);
    if (translucent_) fill.setAlphaF(static_cast<float>(kTranslucentOpacity));
    p.setRenderHint(QPainter::Antialiasing, translucent_);
    p.fillPath(card, fill);
    p.setRenderHint(QPainter::Antialiasing);
    QColor edge = palette().color(QPalette::WindowText);
    edge.setAlphaF(0.12f);
    p.setPen(QPen(edge, 1));
    p.drawPath(card);

    if (widget_) {
        QPainterPath area;
        // The area reaches kWidgetPadding beyond the widget on each side, filling the room rebuild
        // left around it.
        area.addRoundedRect(QRectF(widget_->geometry())
                                .adjusted(-kWidgetPadding, -kWidgetPadding, kWidgetPadding, kWidgetPadding),
                            kWidgetRadius, kWidgetRadius);
        QColor shade = palette().color(QPalette::WindowText);
        shade.setAlphaF(0.1f * 0.4f);
        p.fillPath(area, shade);
    }

    // The header.
    int x = kMargin + kPadding + kHeaderPadding;
    const int top = kMargin + kPadding;
    if (!icon_.isNull()) {
        p.drawImage(QRectF(x, top + (kHeaderHeight - kIconSize) / 2.0, kIconSize, kIconSize), icon_);
        x += kIconSize + kHeaderSpacing;
    }
    p.setFont(headline(font()));
    p.setPen(palette().color(QPalette::WindowText));
    // The room for the name follows from width(), the size the view has now, which can differ from
    // size_ while the panel glides.
    p.drawText(QRect(x, top, width() - x - kMargin - kPadding, kHeaderHeight),
               Qt::AlignLeft | Qt::AlignVCenter, name_);
}

} // namespace pierwick
