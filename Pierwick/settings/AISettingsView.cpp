/*
 * Builds the page for AI tools and shows the state that the connections report. The constructor
 * makes the connections first, then adds the sections whose controls act on them. A click asks the
 * connections for a change, and the controls are drawn from the resulting state, not from the
 * click. Each tool's row has one draw function in drawRows_, which serves both its LiveUpdate and
 * onAppear.
 */
#include "Pierwick/settings/AISettingsView.h"

#include "Pierwick/core/Services.h"
#include "Pierwick/ui/Caption.h"
#include "Pierwick/ui/SecondaryTextColor.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPushButton>

namespace pierwick {

namespace {
QString qs(const std::string& s) {
    return QString::fromStdString(s);
}
} // namespace

// connections_ is set in the initializer list because addSkill() and addCommandLine() take a
// reference to the object it holds. It must keep that same object for the page's life, since the
// click handlers and draw functions hold on to the reference.
AISettingsView::AISettingsView(Services& services, AgentConnections::Context context, QWidget* parent)
    : SettingsPage(parent), connections_(std::make_unique<AgentConnections>(std::move(context))) {
    addIntro();
    addSkill(services.platform());
    QCheckBox* install = addCommandLine();
    addAbilities();
    // Links and tool folders can change while the page is hidden, so the connections are refreshed
    // first, and the rows and the switch are drawn from the result.
    onAppear = [this, install] {
        connections_->refresh();
        for (const auto& draw : drawRows_)
            draw();
        // setChecked() emits toggled but not clicked, so this doesn't run the install handler.
        install->setChecked(connections_->isCommandInstalled());
    };
}

// Members are destroyed in reverse order of declaration: live_, then drawRows_, then connections_.
// The live updates thus end before the connections they read.
AISettingsView::~AISettingsView() = default;

void AISettingsView::addIntro() {
    auto* intro = addSection();
    auto* pitch = new QLabel(
        QStringLiteral("Let Claude, Codex and other AI tools set up Pierwick for you: turn features "
                       "on, change shortcuts and check what\u2019s missing, just by asking."));
    pitch->setWordWrap(true);
    intro->addRow(pitch);
    intro->addRow(
        new SymbolLabel(QStringLiteral("lock"),
                        QStringLiteral("A skill teaches the tool to use the pierwick command on this Mac. "
                                       "Nothing is served on the network and nothing leaves your machine."),
                        SymbolLabel::Ink::secondary));
}

// Adds a row for each tool, then the button for other tools. Status, error and button text stay
// empty until the row's draw function runs.
void AISettingsView::addSkill(platform::Ports<platform::MainLoop, platform::Workspace> platform) {
    auto& c = *connections_;
    auto* skill = addSection(QStringLiteral("Skill"));
    for (SkillHost host : SkillHosts::kAll) {
        // The labels and the button are made without a parent; joining the layout installed on
        // `row` makes `row` their owner.
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        column->addWidget(new QLabel(QString::fromUtf8(SkillHosts::displayName(host))));
        auto* status = new Caption(QString());
        auto* error = new Caption(QString(), Colors::red());
        column->addWidget(status);
        column->addWidget(error);
        line->addLayout(column, 1);
        auto* button = new QPushButton;
        line->addWidget(button, 0, Qt::AlignVCenter);
        skill->addRow(row);
        // The wish is worked out at the click, not when the row is drawn: a count of 0 asks for a
        // link, a count of 1 for its removal.
        connect(button, &QPushButton::clicked, this,
                [&c, host] { c.setLinked(host, !c.linked().count(host)); });
        // Drawn again whenever the links change and each time the page is shown, so a tool installed
        // meanwhile (its folder made) becomes linkable.
        drawRows_.push_back([&c, host, status, error, button] {
            const bool linked = c.linked().count(host) > 0;
            const bool folder = c.configDirectoryExists(host);
            // Needed in both states: for the link that exists, and in the tool tip for the place
            // where a new one would go.
            const QString path = qs(c.displayPath(c.skillLinkPath(host)));
            // Linked wins over the folder test, so a link whose tool folder is gone still reads as
            // linked, and its button stays enabled to remove it.
            status->setText(linked   ? QStringLiteral("Linked \u00B7 ") + path
                            : folder ? QStringLiteral("Not linked")
                                     : QStringLiteral("Not installed"));
            // A local copy, so that find() and end() belong to the same container.
            auto errors = c.errors();
            auto it = errors.find(host);
            // Without an error the caption is hidden and keeps its old text, unseen, until a new
            // error replaces it.
            error->setVisible(it != errors.end());
            if (it != errors.end()) error->setText(qs(it->second));
            button->setText(linked ? QStringLiteral("Unlink") : QStringLiteral("Link Skill"));
            button->setEnabled(linked || folder);
            button->setToolTip((linked ? QStringLiteral("Remove ") : QStringLiteral("Link the skill at ")) +
                               path);
        });
        live_.push_back(std::make_unique<LiveUpdate>(platform.mainLoop, drawRows_.back()));
    }
    auto* reveal = new QPushButton(QStringLiteral("Show Skill in Finder"));
    reveal->setObjectName(QStringLiteral("showSkill"));
    connect(reveal, &QPushButton::clicked, this, [&c, &workspace = platform.workspace] {
        if (auto folder = c.skillSourceURL()) workspace.activateFileViewerSelecting(*folder);
    });
    skill->addLabeledRow(QStringLiteral("Other tools"), reveal);
    // Tested once, while the page is built: unlike the rows, the warning neither appears nor goes
    // away later.
    if (c.bundleInPassingPlace())
        skill->addRow(
            new SymbolLabel(QStringLiteral("exclamationmark.triangle"),
                            QStringLiteral("This copy of Pierwick isn\u2019t in your Applications folder. "
                                           "Move it there first, or links will point at a path that may not "
                                           "last."),
                            Colors::orange()));
    skill->setFooter(
        QStringLiteral("Link adds a pierwick folder link to the tool\u2019s skills, pointing into Pierwick, "
                       "so the skill stays current as the app updates. Unlink removes only that link. "
                       "Link again if you move Pierwick."));
}

// Returns the switch so that onAppear can set it again; the rest of the section is fixed text.
QCheckBox* AISettingsView::addCommandLine() {
    auto& c = *connections_;
    auto* command = addSection(QStringLiteral("Command line"));
    auto* install = new QCheckBox(QStringLiteral("Install the pierwick command"));
    install->setObjectName(QStringLiteral("installCommand"));
    install->setChecked(c.isCommandInstalled());
    // The switch shows what is on disk: a failed install springs back.
    connect(install, &QCheckBox::clicked, this, [&c, install](bool on) {
        c.setCommandInstalled(on);
        install->setChecked(c.isCommandInstalled());
    });
    command->addRow(install);
    auto* examples = new QLabel(QStringLiteral("pierwick status \u00B7 pierwick settings \u00B7 pierwick set "
                                               "snapShortcutsEnabled true"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSize(9);
    examples->setFont(mono);
    examples->setWordWrap(true);
    // Lets the user copy the sample commands.
    examples->setTextInteractionFlags(Qt::TextSelectableByMouse);
    new SecondaryTextColor(*examples);
    command->addRow(examples);
    command->addRow(
        new Caption(QStringLiteral("Links into ~/.local/bin. If your shell can\u2019t find pierwick, add "
                                   "that folder to your PATH. Without it, the skill runs Pierwick by its "
                                   "full path.")));
    return install;
}

// Fixed text that reads nothing from the connections, so no draw function is kept for it.
void AISettingsView::addAbilities() {
    auto* can = addSection(QStringLiteral("What it can do"));
    const auto text = SymbolLabel::Ink::text;
    can->addRow(new SymbolLabel(QStringLiteral("list.bullet"),
                                QStringLiteral("Read every setting and its allowed values"), text, false));
    can->addRow(new SymbolLabel(QStringLiteral("slider.horizontal.3"),
                                QStringLiteral("Turn features on and off, and change shortcuts"), text,
                                false));
    can->addRow(new SymbolLabel(QStringLiteral("checkmark.shield"),
                                QStringLiteral("Check permissions and which features are running"), text,
                                false));
    can->addRow(new Caption(
        QStringLiteral("It can\u2019t grant permissions or change macOS\u2019s own settings; it tells "
                       "you what to do instead.")));
}

} // namespace pierwick
