// The main window's layout: the seven pages with their own toolbars, the
// top toolbars with the main menu bar, the menus, and the actions' wiring.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QTabWidget>
#include <QToolBar>

#include "ui/AboutBox.h"
#include "ui/BlockInfoView.h"
#include "ui/ByteView.h"
#include "ui/DebugView.h"
#include "ui/FileWindow.h"
#include "ui/HelpLayer.h"
#include "ui/MainWindow.h"
#include "ui/PictureView.h"
#include "ui/ScreenView.h"
#include "ui/SysVarsView.h"
#include "ui/TextView.h"

namespace lumenprobe::ui {

namespace {

// The items of the zoom box, in percent.
constexpr int kZoomItems[] = {30, 40, 50, 60, 70, 80, 90, 100, 125, 150, 175, 200, 300, 400, 500, 600, 700, 800};

// The page hosts, their names (the keys of their toolbar positions) and help
// contexts, in tab order.
struct PageDef {
    // The host's object name; the page and tool bar state is saved and restored under this name,
    // so changing it loses the stored layout of that page's bars.
    const char* objectName;
    // Zero means the page gets no help context; makeHost and AddBar only set one when it is
    // non-zero.
    int helpContext;
};
// Read by page constant in makeHost; BuildPages adds the tabs in this same order, so entry i
// describes the tab at index i.
constexpr PageDef kPageDefs[kViewPageCount] = {
    {"screens_page", 1000}, {"textedit_page", 1010}, {"sysvars_page", 1020}, {"picview_page", 1030},
    {"hexedit_page", 1040}, {"debug_page", 0},       {"blockinfo_page", 0},
};

}  // namespace

// Every bar gets an object name because QMainWindow::saveState and restoreState tell bars apart by
// it; the bar is always placed in the top area of the host passed in, which may be the main window
// or a page host.
QToolBar* Tmainform::AddBar(QMainWindow* host, const char* caption, const char* objectName, int helpContext)
{
    auto* bar = new QToolBar(QString::fromLatin1(caption), host);
    bar->setObjectName(QString::fromLatin1(objectName));
    if (helpContext) SetHelpContext(bar, helpContext);
    host->addToolBar(Qt::TopToolBarArea, bar);
    return bar;
}

// findChild searches all descendants, so this also finds bars on the page hosts; it returns null
// when no bar has that name.
QToolBar* Tmainform::ToolBar(const QString& objectName) const { return findChild<QToolBar*>(objectName); }

// Tabs whose widget is not a QMainWindow are skipped; the hosts come back in tab order, and the
// same list serves saving, restoring and icon sizing.
QList<QMainWindow*> Tmainform::PageHosts() const
{
    QList<QMainWindow*> hosts;
    for (int i = 0; i < pages_->count(); ++i)
        if (auto* host = qobject_cast<QMainWindow*>(pages_->widget(i))) hosts.append(host);
    return hosts;
}

// Creates every page widget that ConnectActions and ConnectAddressFields later wire up, so it must
// run before them; the views are owned by their page hosts through Qt parenting.
void Tmainform::BuildPages()
{
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl"));
    pages_->setDocumentMode(true);
    // All seven tabs stay readable: the pages' least width is the row of
    // tabs, so a narrower window takes its room from the file window.
    pages_->setUsesScrollButtons(false);
    pages_->setElideMode(Qt::ElideNone);
    setCentralWidget(pages_);

    // Qt::Widget makes the QMainWindow an embedded child of the tab widget instead of a top-level
    // window, while it still keeps its own tool bar areas.
    auto makeHost = [this](int page) {
        auto* host = new QMainWindow(pages_, Qt::Widget);
        host->setObjectName(QString::fromLatin1(kPageDefs[page].objectName));
        // The window has one right-click menu; a page offers no list of its
        // own bars.
        host->setContextMenuPolicy(Qt::NoContextMenu);
        if (kPageDefs[page].helpContext) SetHelpContext(host, kPageDefs[page].helpContext);
        pages_->addTab(host, QString::fromLatin1(ViewPageCaption(page)));
        return host;
    };
    // Builds the narrow address fields used on the Byte view and Debug view bars.
    auto lineEdit = [](QWidget* parent, const char* name) {
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(QString::fromLatin1(name));
        // Wide enough for six zero digits in the field's own font, plus 14 pixels for the frame
        // and margins.
        edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 14);
        return edit;
    };
    // The action table is indexed by ActionId; the same QAction may be added to several bars and
    // menus and shares its checked and enabled state across all of them.
    const auto& a = *actions_;

    // Screen$
    QMainWindow* screens = makeHost(kPageScreen);
    screenView_ = new ScreenView(screens);
    screens->setCentralWidget(screenView_);
    // The zoom box and the stretch toggle share this bar, since stretching disables the zoom box.
    QToolBar* viewBar = AddBar(screens, "Screen$ View bar", "ScreensViewBar");
    zoomBox_ = new QComboBox(viewBar);
    zoomBox_->setObjectName(QStringLiteral("ZoomBox"));
    zoomBox_->setToolTip(QStringLiteral("zoom factor"));
    // Items read like "125 %"; the zoom handler in ConnectActions takes the number before the
    // first space, so this format and that parsing must stay in step.
    for (int z : kZoomItems) zoomBox_->addItem(QStringLiteral("%1 %").arg(z));
    // The box grows to fit the widest item, for example "800 %".
    zoomBox_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    viewBar->addWidget(zoomBox_);
    viewBar->addAction(a[ActionId::ScreensStretch]);
    QToolBar* coloursBar = AddBar(screens, "Colours bar", "ColoursBar");
    coloursBar->addActions({a[ActionId::Grid], a[ActionId::ScreensColours], a[ActionId::Blinking]});
    AddBar(screens, "Export bar", "ExportBar")->addAction(a[ActionId::FileSaveAsScreen]);

    // Text view
    QMainWindow* text = makeHost(kPageText);
    // The text view sits above a progress bar in one column with no margins or spacing, so the
    // hidden bar takes no room.
    auto* textPage = new QWidget(text);
    auto* textLayout = new QVBoxLayout(textPage);
    textLayout->setContentsMargins(0, 0, 0, 0);
    textLayout->setSpacing(0);
    textView_ = new TextView(textPage);
    textLayout->addWidget(textView_);
    textProgress_ = new QProgressBar(textPage);
    textProgress_->setObjectName(QStringLiteral("ProgressBar1"));
    textProgress_->setTextVisible(false);
    // The bar starts hidden and takes space only while it is shown.
    textProgress_->hide();
    textLayout->addWidget(textProgress_);
    text->setCentralWidget(textPage);
    AddBar(text, "Text edit view bar", "TextEditViewBar")
        ->addActions({a[ActionId::EditFont], a[ActionId::BASinListing], a[ActionId::TextEditColours],
                      a[ActionId::TextEditSyntaxHighlight]});
    AddBar(text, "Text edit clipboard bar", "TextEditClipboardBar")->addAction(a[ActionId::EditCopyText]);

    // Sys vars
    QMainWindow* sysVars = makeHost(kPageSysVars);
    sysVarsView_ = new SysVarsView(sysVars);
    sysVars->setCentralWidget(sysVarsView_);

    // Pic view
    QMainWindow* pic = makeHost(kPagePicture);
    pictureView_ = new PictureView(pic);
    pic->setCentralWidget(pictureView_);
    AddBar(pic, "Picture viewer view bar", "PictureViewerViewBar")
        ->addActions({a[ActionId::PicViewStretch], a[ActionId::PicViewProportional]});

    // Byte view
    QMainWindow* bytes = makeHost(kPageBytes);
    byteView_ = new ByteView(bytes);
    bytes->setCentralWidget(byteView_);
    QToolBar* columnsBar = AddBar(bytes, "Byte edit columns bar", "ByteEditColumnsBar");
    columnsBar->addActions(
        {a[ActionId::HexEditLessColumns], a[ActionId::HexEditMoreColumns], a[ActionId::Hex]});
    columnsBar->addSeparator();
    columnsBar->addWidget(new QLabel(QStringLiteral("Address: "), columnsBar));
    // This field and the Debug view's origin field show the same origin: ShowAddressFields writes
    // OriginText into both.
    addressEdit_ = lineEdit(columnsBar, "hexedit_address");
    columnsBar->addWidget(addressEdit_);

    // Debug view
    QMainWindow* debug = makeHost(kPageDebug);
    debugView_ = new DebugView(debug);
    debug->setCentralWidget(debugView_);
    QToolBar* tools = AddBar(debug, "Debugger tools", "DebuggerTools");
    // Hex is also on the Byte view bar and the top number format bar; toggling it on any of them
    // updates all of them.
    tools->addAction(a[ActionId::Hex]);
    tools->addSeparator();
    tools->addWidget(new QLabel(QStringLiteral("Org: "), tools));
    // Org, Start and Stop are read and rewritten by ConnectAddressFields and ShowAddressFields
    // through addressFields_.
    originEdit_ = lineEdit(tools, "debug_org");
    tools->addWidget(originEdit_);
    tools->addWidget(new QLabel(QStringLiteral(" Start: "), tools));
    startEdit_ = lineEdit(tools, "debug_start");
    tools->addWidget(startEdit_);
    tools->addWidget(new QLabel(QStringLiteral(" Stop:"), tools));
    stopEdit_ = lineEdit(tools, "debug_stop");
    tools->addWidget(stopEdit_);

    // Block info
    QMainWindow* blockInfo = makeHost(kPageBlockInfo);
    blockInfoView_ = new BlockInfoView(blockInfo);
    blockInfo->setCentralWidget(blockInfoView_);

    // The window always opens on the Screen$ page; the index is the page constant because the tabs
    // were added in table order.
    pages_->setCurrentIndex(kPageScreen);
}

void Tmainform::BuildToolBars()
{
    const auto& a = *actions_;
    // The menu bar sits inside a tool bar, so it can be moved and its position is saved like any
    // other bar.
    mainMenuBar_ = AddBar(this, "Main menu bar", "MainMenuBar");
    auto* menu = new QMenuBar(mainMenuBar_);
    menu->setObjectName(QStringLiteral("MainMenu"));
    // Without this, platforms with a global menu bar would move the menus out of the window and
    // leave the hosting bar empty.
    menu->setNativeMenuBar(false);
    menu->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    mainMenuBar_->addWidget(menu);
    // The break starts a new line, so the bars below sit under the menu bar rather than beside it.
    addToolBarBreak(Qt::TopToolBarArea);

    AddBar(this, "Blocks bar", "BlocksBar")
        ->addActions({a[ActionId::ShowFile], a[ActionId::PreviousBlock], a[ActionId::NextBlock]});
    AddBar(this, "Number format view bar", "NumberFormatViewBar")->addAction(a[ActionId::Hex]);
    AddBar(this, "Browse bar", "BrowseBar")->addAction(a[ActionId::FileOpen]);
    AddBar(this, "Options bar", "OptionsBar")->addActions({a[ActionId::Options], a[ActionId::HelpContext]});
    AddBar(this, "Basic program bar", "BasicProgramBar")
        ->addActions({a[ActionId::Rem], a[ActionId::Line0], a[ActionId::Structured], a[ActionId::Indentation]});
    AddBar(this, "Basic token bar", "BasicTokenBar")
        ->addActions({a[ActionId::Token48], a[ActionId::Token128], a[ActionId::TokenBeta3], a[ActionId::TokenBeta4]});
    AddBar(this, "Print bar", "PrintBar")->addAction(a[ActionId::Print]);
    AddBar(this, "Hex/debug edit clipboard bar", "HexDebugEditClipboardBar")
        ->addAction(a[ActionId::CopyHexDebugEdit]);
}

void Tmainform::BuildMenus()
{
    const auto& a = *actions_;
    // Depends on BuildToolBars having created mainMenuBar_ and its "MainMenu" child; called
    // earlier, mainMenuBar_ would be null.
    auto* bar = mainMenuBar_->findChild<QMenuBar*>(QStringLiteral("MainMenu"));

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("FileMenu"));
    file->addActions({a[ActionId::FileOpen], a[ActionId::FileSaveAsScreen]});
    file->addSeparator();
    file->addActions({a[ActionId::ShowFile], a[ActionId::PreviousBlock], a[ActionId::NextBlock]});
    file->addSeparator();
    file->addAction(a[ActionId::Print]);
    file->addSeparator();
    // The submenu is refilled from recentFiles_ each time it opens, so it never needs rebuilding
    // when the list changes.
    recentMenu_ = file->addMenu(QStringLiteral("Last used files ..."));
    recentMenu_->setObjectName(QStringLiteral("LastUsedFilesMenu"));
    recentMenuAction_ = recentMenu_->menuAction();
    file->addSeparator();
    file->addAction(a[ActionId::Exit]);
    // Its enabled state is recomputed each time the File menu opens, so with no recent files the
    // submenu shows greyed out.
    connect(file, &QMenu::aboutToShow, this, [this] { recentMenuAction_->setEnabled(!recentFiles_.isEmpty()); });
    connect(recentMenu_, &QMenu::aboutToShow, this, &Tmainform::FillRecentFilesMenu);

    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("EditMenu"));
    edit->addActions({a[ActionId::EditFont], a[ActionId::EditCopyText], a[ActionId::CopyHexDebugEdit]});

    viewMenu_ = bar->addMenu(QStringLiteral("&View"));
    viewMenu_->setObjectName(QStringLiteral("ViewMenu"));
    viewMenu_->addActions({a[ActionId::Token48], a[ActionId::Token128], a[ActionId::TokenBeta3], a[ActionId::TokenBeta4]});
    viewMenu_->addSeparator();
    viewMenu_->addActions({a[ActionId::Rem], a[ActionId::Line0], a[ActionId::Structured], a[ActionId::Indentation]});
    viewMenu_->addSeparator();
    viewMenu_->addActions({a[ActionId::Grid], a[ActionId::ScreensColours], a[ActionId::TextEditColours],
                           a[ActionId::TextEditSyntaxHighlight], a[ActionId::Blinking]});
    viewMenu_->addSeparator();
    viewMenu_->addActions({a[ActionId::ScreensStretch], a[ActionId::PicViewStretch]});
    viewMenu_->addSeparator();
    viewMenu_->addActions({a[ActionId::Hex], a[ActionId::HexEditLessColumns], a[ActionId::HexEditMoreColumns]});
    connect(viewMenu_, &QMenu::aboutToShow, this, &Tmainform::UpdateViewMenu);
    // The two colour toggles share a caption; the menu shows the one of the
    // active page, and both are back everywhere once it closes.
    connect(viewMenu_, &QMenu::aboutToHide, this, [this] {
        Action(ActionId::ScreensColours)->setVisible(true);
        Action(ActionId::TextEditColours)->setVisible(true);
    });

    QMenu* tools = bar->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("ToolsMenu"));
    tools->addAction(a[ActionId::Options]);
    tools->addSeparator();
    // The three send actions are only gathered here; what they do is wired elsewhere.
    QMenu* send = tools->addMenu(QStringLiteral("Send SCREEN$ to ... "));
    send->addActions({a[ActionId::SendScreenToBrackenspinner], a[ActionId::SendScreenToFenwright],
                      a[ActionId::SendScreenToQuillerbright]});
    tools->addSeparator();
    toolbarsMenu_ = tools->addMenu(QStringLiteral("&Toolbars"));
    toolbarsMenu_->setObjectName(QStringLiteral("ToolbarsMenu"));
    // The list of bars is built on demand, so it covers the bars on the page hosts as well as the
    // top ones.
    connect(toolbarsMenu_, &QMenu::aboutToShow, this, &Tmainform::FillToolbarsMenu);

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("HelpMenu"));
    help->addAction(a[ActionId::HelpContext]);
    help->addSeparator();
    help->addAction(a[ActionId::About]);
}

void Tmainform::ConnectActions()
{
    const auto& a = *actions_;
    // Slots taking a bool receive the action's checked state; slots taking no arguments ignore it,
    // which Qt allows for signals with extra arguments.
    auto onTrigger = [this](ActionId id, auto slot) { connect(Action(id), &QAction::triggered, this, slot); };

    onTrigger(ActionId::FileOpen, [this] { OpenFromDialog(); });
    onTrigger(ActionId::FileSaveAsScreen, [this] { SaveScreenFromDialog(); });
    onTrigger(ActionId::ShowFile, [this](bool checked) { SetFileWindowVisible(checked); });
    onTrigger(ActionId::PreviousBlock, [this] { PreviousBlock(); });
    onTrigger(ActionId::NextBlock, [this] { NextBlock(); });
    onTrigger(ActionId::Exit, [this] { close(); });
    onTrigger(ActionId::EditFont, [this] {
        // The dialog opens on the stored font name and size; cancelling leaves both unchanged.
        bool ok = false;
        const QFont current(QString::fromStdString(settings_.Text("BasicFontName")),
                            int(settings_.Integer("BasicFontSize")));
        const QFont chosen = QFontDialog::getFont(&ok, current, this, QStringLiteral("Select font"));
        if (!ok) return;
        SetFontName(chosen.family());
        // A font the dialog sized in pixels keeps the size it had.
        if (chosen.pointSize() > 0) SetFontSize(chosen.pointSize());
    });
    onTrigger(ActionId::EditCopyText, [this] { textView_->copy(); });
    // On the Byte and Debug pages the view's own text is copied; on any other page the first
    // QPlainTextEdit found under the page is copied, and nothing happens if there is none.
    onTrigger(ActionId::CopyHexDebugEdit, [this] {
        if (ActivePage() == kPageBytes) {
            QApplication::clipboard()->setText(byteView_->CopyText());
            return;
        }
        if (ActivePage() == kPageDebug) {
            QApplication::clipboard()->setText(debugView_->CopyText());
            return;
        }
        auto* edit = pages_->currentWidget()->findChild<QPlainTextEdit*>();
        if (edit) QApplication::clipboard()->setText(edit->toPlainText());
    });
    // Token sets are numbered 1 to 4 in the order of the actions; SetTokenSet ignores any other
    // number.
    onTrigger(ActionId::Token48, [this] { SetTokenSet(1); });
    onTrigger(ActionId::Token128, [this] { SetTokenSet(2); });
    onTrigger(ActionId::TokenBeta3, [this] { SetTokenSet(3); });
    onTrigger(ActionId::TokenBeta4, [this] { SetTokenSet(4); });
    onTrigger(ActionId::Rem, [this](bool on) { SetRemLines(on); });
    onTrigger(ActionId::Line0, [this](bool on) { SetLine0Lines(on); });
    onTrigger(ActionId::Structured, [this](bool on) { SetStructuredListing(on); });
    onTrigger(ActionId::Indentation, [this](bool on) { SetIndentedListing(on); });
    onTrigger(ActionId::Grid, [this](bool on) { SetGrid(on); });
    onTrigger(ActionId::ScreensColours, [this](bool on) { SetScreenColours(on); });
    onTrigger(ActionId::TextEditColours, [this](bool on) { SetTextColours(on); });
    onTrigger(ActionId::TextEditSyntaxHighlight, [this](bool on) { SetSyntaxHighlight(on); });
    onTrigger(ActionId::BASinListing, [this](bool on) { SetBasinListing(on); });
    onTrigger(ActionId::Blinking, [this](bool on) { SetBlinking(on); });
    onTrigger(ActionId::ScreensStretch, [this](bool on) { SetScreenStretch(on); });
    onTrigger(ActionId::PicViewStretch, [this](bool on) { SetPicStretch(on); });
    onTrigger(ActionId::PicViewProportional, [this](bool on) { SetPicProportional(on); });
    onTrigger(ActionId::Hex, [this](bool on) { SetHexadecimal(on); });
    // Steps the column count by 4 from the stored value, for example 12 to 8; if the settings
    // store refuses the new count, SetByteViewColumns returns without a refresh.
    onTrigger(ActionId::HexEditLessColumns,
              [this] { SetByteViewColumns(int(settings_.Integer("ByteViewColumns")) - 4); });
    onTrigger(ActionId::HexEditMoreColumns,
              [this] { SetByteViewColumns(int(settings_.Integer("ByteViewColumns")) + 4); });
    // The help layer's ModeChanged signal, connected below, keeps this toggle checked correctly
    // when the mode changes without the action.
    onTrigger(ActionId::HelpContext, [this](bool on) { help_->SetMode(on); });
    onTrigger(ActionId::About, [this] { about_->exec(); });
    onTrigger(ActionId::Print, [this] { PrintActivePage(); });
    onTrigger(ActionId::Options, [this] { EditOptionsFromDialog(); });
    connect(help_, &HelpLayer::ModeChanged, a[ActionId::HelpContext], &QAction::setChecked);

    // Closing the file window by its own frame unchecks ShowFile, so the action and the window
    // never disagree.
    connect(fileWindow_, &FileWindow::Closed, this, [this] { Action(ActionId::ShowFile)->setChecked(false); });
    connect(fileWindow_, &FileWindow::RowClicked, this, &Tmainform::RowClicked);
    connect(fileWindow_, &FileWindow::RowDoubleClicked, this, &Tmainform::FileWindowDoubleClicked);
    // Each tab switch refreshes the newly shown page, so pages that are not on screen are not kept
    // up to date.
    connect(pages_, &QTabWidget::currentChanged, this, [this] { RefreshActivePage(); });
    // activated fires only on a choice made by the user, not when SetZoom sets the index in code,
    // so this does not loop back. For example, "125 %" gives 125; text that does not parse gives
    // -1, and SetZoom is left to reject it.
    connect(zoomBox_, &QComboBox::activated, this, [this](int index) {
        bool ok = false;
        const int value = zoomBox_->itemText(index).section(QLatin1Char(' '), 0, 0).toInt(&ok);
        SetZoom(ok ? value : -1);
    });
    connect(screenView_, &ScreenView::Resized, this, [this] { requestRepaint(4); });
    // Moving the Screen$ view's scroll bar scrolls the listing to the new value.
    connect(screenView_->ScrollBar(), &QScrollBar::valueChanged, this, &Tmainform::ScrollListingTo);
    // Leaving either origin field, or Enter in it, shows the active page at
    // the origin typed (ConnectAddressFields keeps the two fields one).
    for (QLineEdit* origin : {addressEdit_, originEdit_})
        connect(origin, &QLineEdit::editingFinished, this, [this] { RefreshActivePage(); });
    // Connected last, once every field exists; the origin fields' textEdited handlers there also
    // keep the two origin fields the same.
    ConnectAddressFields();
}

}  // namespace lumenprobe::ui
