// The main window's settings: applying them in table order at the first
// activation, writing them at shut-down, and the setters of the view options
// that keep actions, settings and views in step.
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QToolBar>

#include "ui/ByteView.h"
#include "ui/FileWindow.h"
#include "ui/HelpLayer.h"
#include "ui/MainWindow.h"
#include "ui/PictureView.h"
#include "ui/ScreenView.h"
#include "ui/SettingsStore.h"
#include "ui/TextView.h"

namespace lumenprobe::ui {

namespace {

constexpr IconScale kIconScales[] = {{"Small", 16, 13}, {"Medium", 24, 19}, {"Large", 32, 24}};

// A restored bar keeps the width it was last dragged to, even where its
// buttons no longer fit in it (the icons grew, or a neighbour was dragged
// onto it) and it folds them behind its extension button, or where it holds
// room its neighbours need. A bar inserted afresh takes its natural width, so
// each bar is inserted again at its own place: before the next bar of its
// line. The last bar of a line reaches to the line's end in any case.
void ReleaseDraggedToolBarWidths(QMainWindow& host)
{
    // The layout lists the bars area by area and line by line, in order.
    QList<QToolBar*> bars;
    for (int i = 0; const QLayoutItem* item = host.layout()->itemAt(i); ++i)
        if (auto* bar = qobject_cast<QToolBar*>(item->widget()); bar && host.toolBarArea(bar) != Qt::NoToolBarArea)
            bars.append(bar);
    for (qsizetype i = 0; i + 1 < bars.size(); ++i) {
        QToolBar* bar = bars[i];
        QToolBar* next = bars[i + 1];
        const bool sameLine = host.toolBarArea(next) == host.toolBarArea(bar) && !host.toolBarBreak(next);
        if (sameLine && !bar->isFloating()) host.insertToolBar(next, bar);
    }
}

}  // namespace

const IconScale& IconScaleOf(const std::string& settingText)
{
    for (const IconScale& s : kIconScales)
        if (settingText == s.name) return s;
    return kIconScales[0];
}

void Tmainform::StoreSetting(const char* name, const std::string& value) { settings_.Set(name, value); }

void Tmainform::ApplyDefaults()
{
    for (const SettingDef& def : SettingsTable()) ApplySetting(def.name);
}

void Tmainform::ApplySetting(const std::string& name)
{
    using Apply = void (*)(Tmainform&);
    struct Entry {
        const char* name;
        Apply apply;
    };
    static const Entry kAppliers[] = {
        {"ScreensZoomValue", [](Tmainform& w) { w.SetZoom(int(w.settings_.Integer("ScreensZoomValue"))); }},
        {"ScreensGridEnabled", [](Tmainform& w) { w.SetGrid(w.Flag("ScreensGridEnabled")); }},
        {"ScreensColoursEnabled", [](Tmainform& w) { w.SetScreenColours(w.Flag("ScreensColoursEnabled")); }},
        {"ScreensBlinkingEnabled", [](Tmainform& w) { w.SetBlinking(w.Flag("ScreensBlinkingEnabled")); }},
        {"ScreensStretchedView", [](Tmainform& w) { w.SetScreenStretch(w.Flag("ScreensStretchedView")); }},
        {"TextEditColoursEnabled", [](Tmainform& w) { w.SetTextColours(w.Flag("TextEditColoursEnabled")); }},
        {"TextEditSyntaxHighlightEnabled",
         [](Tmainform& w) { w.SetSyntaxHighlight(w.Flag("TextEditSyntaxHighlightEnabled")); }},
        {"BasicFontName",
         [](Tmainform& w) { w.SetFontName(QString::fromStdString(w.settings_.Text("BasicFontName"))); }},
        {"BasicFontSize", [](Tmainform& w) { w.SetFontSize(int(w.settings_.Integer("BasicFontSize"))); }},
        {"BasicRemLines", [](Tmainform& w) { w.SetRemLines(w.Flag("BasicRemLines")); }},
        {"BasicLine0Lines", [](Tmainform& w) { w.SetLine0Lines(w.Flag("BasicLine0Lines")); }},
        {"BasicStructuredListing", [](Tmainform& w) { w.SetStructuredListing(w.Flag("BasicStructuredListing")); }},
        {"BasicIndentedListing", [](Tmainform& w) { w.SetIndentedListing(w.Flag("BasicIndentedListing")); }},
        {"BasicTokenType", [](Tmainform& w) { w.SetTokenSet(int(w.settings_.Integer("BasicTokenType"))); }},
        {"BASinListing", [](Tmainform& w) { w.SetBasinListing(w.Flag("BASinListing")); }},
        {"SystemVariablesHexadecimal",
         [](Tmainform& w) { w.SetHexadecimal(w.Flag("SystemVariablesHexadecimal")); }},
        {"PicViewStetchedView", [](Tmainform& w) { w.SetPicStretch(w.Flag("PicViewStetchedView")); }},
        {"PicViewProportionalView", [](Tmainform& w) { w.SetPicProportional(w.Flag("PicViewProportionalView")); }},
        {"ByteViewColumns",
         [](Tmainform& w) { w.SetByteViewColumns(int(w.settings_.Integer("ByteViewColumns"))); }},
        {"IconScaling",
         [](Tmainform& w) { w.SetIconScaling(QString::fromStdString(w.settings_.Text("IconScaling"))); }},
    };
    // Settings without an entry (the load options, the indentation width)
    // are read where they are used.
    for (const Entry& e : kAppliers)
        if (name == e.name) e.apply(*this);
}

void Tmainform::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (firstActivationPending_) QTimer::singleShot(0, this, &Tmainform::FirstActivation);
}

void Tmainform::FirstActivation()
{
    if (!firstActivationPending_) return;
    firstActivationPending_ = false;

    std::unique_ptr<QSettings> store = OpenUserSettings();
    ReadSettings(*store, settings_, [this](const SettingDef& def) { ApplySetting(def.name); });
    ReadWindowPlacement(*store);
    recentFiles_ = ReadRecentFiles(*store, int(settings_.Integer("LastUsedFiles")));

    store->beginGroup(QLatin1String(kBarsGroup));
    restoreState(store->value(QStringLiteral("State")).toByteArray(), kBarsVersion);
    ReleaseDraggedToolBarWidths(*this);
    for (QMainWindow* host : PageHosts()) {
        host->restoreState(store->value(host->objectName()).toByteArray(), kBarsVersion);
        ReleaseDraggedToolBarWidths(*host);
    }
    store->endGroup();
    Action(ActionId::ShowFile)->setChecked(!fileWindow_->isHidden());
    settingsRead_ = true;

    // An archive named on the command line offers its members like one opened
    // from the dialog: loaded as it is, it would give an empty list.
    if (!commandLineFile_.isEmpty()) OpenFile(true, commandLineFile_, true, false);
}

void Tmainform::ReadWindowPlacement(QSettings& store)
{
    const WindowPlacement p = ui::ReadWindowPlacement(store);
    if (p.fieldsRead == 0) return;
    // The rectangle is the client area's, as it is written: the frame around
    // it is the window manager's and may not be known yet this early, so a
    // frame position would come back shifted by the frame on every start.
    QRect placed = geometry();
    if (p.fieldsRead >= 3) {
        // A placement on a screen that is no longer there is not taken.
        const QPoint corner(p.left + 40, p.top + 20);
        bool onScreen = false;
        for (const QScreen* s : QGuiApplication::screens()) onScreen |= s->availableGeometry().contains(corner);
        if (onScreen) placed.moveTopLeft(QPoint(p.left, p.top));
    }
    if (p.fieldsRead >= 4) placed.setSize(QSize(p.width, p.fieldsRead == 5 ? p.height : height()));
    if (placed != geometry()) setGeometry(placed);
    switch (p.state) {
    case 1: showMinimized(); break;
    case 2: showMaximized(); break;
    case 0: showNormal(); break;
    default: break;  // other states are not applied
    }
}

void Tmainform::WriteWindowPlacement(QSettings& store)
{
    const int state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    const QRect rect = state == 0 ? geometry() : normalGeometry();
    ui::WriteWindowPlacement(store, state, rect);
}

void Tmainform::closeEvent(QCloseEvent* event)
{
    Shutdown();
    event->accept();
}

void Tmainform::Shutdown()
{
    if (shutDown_) return;
    shutDown_ = true;
    // The file window is stored hidden: a start never opens on an empty list.
    if (fileWindow_->isVisible()) fileWindow_->hide();
    setAcceptDrops(false);
    help_->SetMode(false);
    // Settings never read (the window was never shown) are not overwritten
    // with the defaults.
    if (!settingsRead_) return;

    std::unique_ptr<QSettings> store = OpenUserSettings();
    WriteProgramPath(*store, QCoreApplication::applicationFilePath());
    settings_.Set("LastUsedFiles", std::to_string(recentFiles_.size()));
    WriteSettings(*store, settings_);
    WriteWindowPlacement(*store);
    WriteRecentFiles(*store, recentFiles_);
    store->beginGroup(QLatin1String(kBarsGroup));
    store->setValue(QStringLiteral("State"), saveState(kBarsVersion));
    for (QMainWindow* host : PageHosts()) store->setValue(host->objectName(), host->saveState(kBarsVersion));
    store->endGroup();
    store->sync();
}

void Tmainform::SetGrid(bool on)
{
    StoreBool("ScreensGridEnabled", on);
    Action(ActionId::Grid)->setChecked(on);
    requestRepaint(3);
}

void Tmainform::SetScreenColours(bool on)
{
    StoreBool("ScreensColoursEnabled", on);
    Action(ActionId::ScreensColours)->setChecked(on);
    requestRepaint(3);
}

void Tmainform::SetBlinking(bool on)
{
    StoreBool("ScreensBlinkingEnabled", on);
    Action(ActionId::Blinking)->setChecked(on);
    requestRepaint(2);
}

void Tmainform::SetScreenStretch(bool on)
{
    StoreBool("ScreensStretchedView", on);
    Action(ActionId::ScreensStretch)->setChecked(on);
    if (on) SetZoom(100);
    zoomBox_->setEnabled(!on && ActivePage() == kPageScreen);
    requestRepaint(4);
}

void Tmainform::SetZoom(int percent)
{
    if (percent == screenView_->Zoom() && zoomBox_->placeholderText() == QStringLiteral("%1 %").arg(percent)) return;
    // Zooms outside the table's bounds (an unreadable item, a damaged
    // setting) are ignored rather than laid out.
    if (!settings_.Set("ScreensZoomValue", std::to_string(percent))) return;
    // A zoom that is not one of the items shows as text with no item chosen.
    zoomBox_->setPlaceholderText(QStringLiteral("%1 %").arg(percent));
    zoomBox_->setCurrentIndex(zoomBox_->findText(QStringLiteral("%1 %").arg(percent)));
    screenView_->Layout(percent, Flag("ScreensStretchedView"));
    if (percent != 100 && Flag("ScreensStretchedView")) SetScreenStretch(false);
    requestRepaint(4);
}

void Tmainform::SetTextColours(bool on)
{
    StoreBool("TextEditColoursEnabled", on);
    if (on) StoreBool("TextEditSyntaxHighlightEnabled", false);
    Action(ActionId::TextEditColours)->setChecked(on);
    if (on) Action(ActionId::TextEditSyntaxHighlight)->setChecked(false);
    RefreshActivePage();
}

void Tmainform::SetSyntaxHighlight(bool on)
{
    StoreBool("TextEditSyntaxHighlightEnabled", on);
    if (on) StoreBool("TextEditColoursEnabled", false);
    Action(ActionId::TextEditSyntaxHighlight)->setChecked(on);
    if (on) Action(ActionId::TextEditColours)->setChecked(false);
    RefreshActivePage();
}

void Tmainform::SetListingFlag(const char* setting, ActionId action, bool on)
{
    StoreBool(setting, on);
    Action(action)->setChecked(on);
    RefreshActivePage();
}

void Tmainform::SetBasinListing(bool on) { SetListingFlag("BASinListing", ActionId::BASinListing, on); }
void Tmainform::SetRemLines(bool on) { SetListingFlag("BasicRemLines", ActionId::Rem, on); }
void Tmainform::SetLine0Lines(bool on) { SetListingFlag("BasicLine0Lines", ActionId::Line0, on); }
void Tmainform::SetStructuredListing(bool on) { SetListingFlag("BasicStructuredListing", ActionId::Structured, on); }
void Tmainform::SetIndentedListing(bool on) { SetListingFlag("BasicIndentedListing", ActionId::Indentation, on); }

void Tmainform::SetTokenSet(int tokenSet)
{
    static constexpr ActionId kTokenActions[] = {ActionId::Token48, ActionId::Token128, ActionId::TokenBeta3,
                                                 ActionId::TokenBeta4};
    if (tokenSet < 1 || tokenSet > 4) return;
    StoreSetting("BasicTokenType", std::to_string(tokenSet));
    Action(kTokenActions[tokenSet - 1])->setChecked(true);
    RefreshActivePage();
}

// The text runs carry colours and styles but no font: the control's font
// reaches the shown text without a new listing.
void Tmainform::SetFontName(const QString& name)
{
    if (name.isEmpty()) return;
    StoreSetting("BasicFontName", name.toStdString());
    QFont font = textView_->font();
    font.setFamily(name);
    textView_->setFont(font);
}

void Tmainform::SetFontSize(int size)
{
    if (!settings_.Set("BasicFontSize", std::to_string(size))) return;
    QFont font = textView_->font();
    font.setPointSize(size);
    textView_->setFont(font);
}

void Tmainform::SetHexadecimal(bool on)
{
    const bool was = Flag("SystemVariablesHexadecimal");
    StoreBool("SystemVariablesHexadecimal", on);
    Action(ActionId::Hex)->setChecked(on);
    RewriteAddressEdits(was);
    RefreshActivePage();
}

void Tmainform::RewriteAddressEdits(bool)
{
    // The fields know the form they were written in; they keep their values.
    addressFields_.SetHexadecimal(Flag("SystemVariablesHexadecimal"));
    ShowAddressFields();
}

void Tmainform::SetByteViewColumns(int columns)
{
    // Only 4, 8, 12 and 16 are taken (the table says so).
    if (!settings_.Set("ByteViewColumns", std::to_string(columns))) return;
    RefreshActivePage();
}

void Tmainform::SetPicStretch(bool on)
{
    StoreBool("PicViewStetchedView", on);
    Action(ActionId::PicViewStretch)->setChecked(on);
    Action(ActionId::PicViewProportional)->setEnabled(on && ActivePage() == kPagePicture);
    if (pictureView_) pictureView_->SetStretch(on, Flag("PicViewProportionalView"));
}

void Tmainform::SetPicProportional(bool on)
{
    StoreBool("PicViewProportionalView", on);
    Action(ActionId::PicViewProportional)->setChecked(on);
    if (pictureView_) pictureView_->SetStretch(Flag("PicViewStetchedView"), on);
}

void Tmainform::SetIconScaling(const QString& level)
{
    StoreSetting("IconScaling", level.toStdString());
    const IconScale& scale = IconScaleOf(level.toStdString());
    iconPixels_ = scale.iconPixels;
    const QSize iconSize(scale.iconPixels, scale.iconPixels);
    setIconSize(iconSize);
    for (QMainWindow* host : PageHosts()) host->setIconSize(iconSize);
    fileWindow_->SetIconSize(scale.iconPixels);
    QFont menuFont = mainMenuBar_->font();
    menuFont.setPixelSize(scale.fontPixels);
    mainMenuBar_->setFont(menuFont);
    QFont byteFont = byteView_->font();
    byteFont.setPixelSize(scale.fontPixels);
    byteView_->setFont(byteFont);
}

void Tmainform::SetFileWindowVisible(bool visible)
{
    Action(ActionId::ShowFile)->setChecked(visible);
    fileWindow_->setVisible(visible);
    if (visible) fileWindow_->raise();
}

}  // namespace lumenprobe::ui
