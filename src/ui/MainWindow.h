// The main window: menus and toolbars built from the action registry, the
// seven pages, the dockable file window, the settings it keeps between runs,
// and the entries into loading (dialog, command line, recent files, dropped
// files). Loading, routing and rendering are the core's; the window calls
// them and shows what they return.
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

#include "load/LoadSequence.h"
#include "document/Settings.h"
#include "document/SpectrumFile.h"
#include "document/ViewRouting.h"
#include "platform/FamilyMessages.h"
#include "screen/ScreenBuffer.h"
#include "views/DebugPage.h"
#include "views/PrintJob.h"
#include "views/ScreenPage.h"
#include "ui/Actions.h"
#include "ui/OptionsDialog.h"

class QComboBox;
class QContextMenuEvent;
class QFileDialog;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QSettings;
class QTabWidget;
class QToolBar;

namespace lumenprobe::ui {

class BlockInfoView;
class ByteView;
class DebugView;
class FamilyLink;
class FileWindow;
class HelpLayer;
class PictureView;
class ScreenView;
class SysVarsView;
class TextView;
class Taboutform;
class TOpenZipFileForm;

// The icon scaling levels: icon size and font height in pixels.
struct IconScale {
    const char* name;
    int iconPixels;
    int fontPixels;
};
const IconScale& IconScaleOf(const std::string& settingText);

class Tmainform : public QMainWindow {
    Q_OBJECT
public:
    // The file named on the command line is opened at the first activation.
    explicit Tmainform(const QString& commandLineFile = {}, QWidget* parent = nullptr);
    ~Tmainform() override;

    // Entries into loading.
    void OpenFile(bool showFileWindow, const QString& fileName, bool allowArchive, bool showMessages);
    // A member named by another program: extracted and loaded without asking.
    void OpenArchiveMember(bool showFileWindow, bool showMessages, const QString& archiveName,
                           const QString& memberName);
    // "Save screen as ...": the screen image or the rendered screen, by the
    // chosen name's extension.
    void SaveScreenFromDialog();
    void OpenFromDialog();
    void OpenRecentFile(const QString& fileName);
    void HandleDroppedFiles(const QStringList& fileNames);
    // A message from another instance or a sibling program: open a file
    // (or an archive member), show a block, or clear the views.
    void HandleCopyData(const SiblingRecord& message);
    // Hands the current screen to a sibling program (by its family index),
    // starting it when it is not running.
    void sendScreen(int target);
    // The messages to and from the other programs of the family; main()
    // makes it listen.
    FamilyLink* Family() const { return family_; }

    // Routing of the selected row to the views.
    void RowClicked();
    void ShowSelectedRow();
    void ShowBlock(const BlockView& view);
    void ClearViews();
    void RefreshPictureView();
    // What the active page prints, as the print action gives it to the preview.
    std::optional<PrintContent> ActivePagePrintContent() const;
    void PrintActivePage();
    // Opens the print preview; the window gives it the printout (tests replace it).
    std::function<void(const PrintContent&)> runPrintPreview;
    // Runs the options dialog on the values; true when confirmed (tests replace it).
    std::function<bool(OptionValues&)> runOptionsDialog;
    void EditOptionsFromDialog();
    void RefreshActivePage();
    // The "Text view" page built anew for the shown block.
    void RefreshTextView();
    // The "Sys vars" list built anew for the shown block.
    void FillSysVarsView();
    // The "Byte view" list for the shown block at the origin.
    void FillByteView();
    // The "Block info" list for the selected row.
    void FillBlockInfoView();
    // The origin the byte and debug views share, -1 while its field is unset.
    std::int64_t Origin() const;
    // The "Debug view" list for the shown block between Start and Stop.
    void RefreshDebugView();
    // A listing on the SCREEN$ page from another first row (1-based, kept
    // within the listing); the scroll bar and the Up and Down keys move it.
    void ScrollListingTo(int firstRow);
    void StepListing(int rows);
    void PreviousBlock();
    void NextBlock();
    void FileWindowDoubleClicked();

    // Pending work of the SCREEN$ view, done when the event queue runs dry.
    void requestRepaint(int level);
    int PendingRepaintLevel() const { return repaintLevel_; }
    // The idle pass: acts on the pending level (tests call it directly).
    void IdlePass();
    void FlashTick();

    // Setters of the view options: each keeps the action's checked state and
    // the setting in step and asks for the work the view needs.
    void SetGrid(bool on);
    void SetScreenColours(bool on);
    void SetBlinking(bool on);
    void SetScreenStretch(bool on);
    void SetZoom(int percent);
    void SetTextColours(bool on);
    void SetSyntaxHighlight(bool on);
    void SetBasinListing(bool on);
    void SetRemLines(bool on);
    void SetLine0Lines(bool on);
    void SetStructuredListing(bool on);
    void SetIndentedListing(bool on);
    void SetTokenSet(int tokenSet);
    void SetFontName(const QString& name);
    void SetFontSize(int size);
    void SetHexadecimal(bool on);
    void SetByteViewColumns(int columns);
    void SetPicStretch(bool on);
    void SetPicProportional(bool on);
    void SetIconScaling(const QString& level);
    void SetFileWindowVisible(bool visible);

    // The window's right-click menu: the way back for a closed main menu bar.
    QMenu* createPopupMenu() override;

    // Start-up and shut-down halves that touch the settings.
    void FirstActivation();
    void Shutdown();

    // What the window holds, for the pages to come and for tests.
    TSpectrumFile& Document() { return doc_; }
    const Settings& CurrentSettings() const { return settings_; }
    ActionRegistry& Actions() { return *actions_; }
    QAction* Action(ActionId id) const { return (*actions_)[id]; }
    FileWindow* Files() const { return fileWindow_; }
    QTabWidget* Pages() const { return pages_; }
    int ActivePage() const;
    QComboBox* ZoomBox() const { return zoomBox_; }
    ScreenView* Screen() const { return screenView_; }
    TextView* TextEdit() const { return textView_; }
    SysVarsView* SysVars() const { return sysVarsView_; }
    PictureView* PicView() const { return pictureView_; }
    ByteView* HexEdit() const { return byteView_; }
    BlockInfoView* InfoList() const { return blockInfoView_; }
    QProgressBar* TextProgressBar() const { return textProgress_; }
    const ScreenListing& Listing() const { return listing_; }
    int ListingFirstRow() const { return listingFirstRow_; }
    HelpLayer* Help() const { return help_; }
    QToolBar* ToolBar(const QString& objectName) const;
    QMenu* RecentFilesMenu() const { return recentMenu_; }
    const QStringList& RecentFiles() const { return recentFiles_; }
    const QString& FileName() const { return fileName_; }
    bool FromArchive() const { return fromArchive_; }
    const QString& ArchiveMemberName() const { return archiveMember_; }
    int FileTypeId() const { return fileTypeId_; }
    const ScreenBuffer& CurrentScreen() const { return screen_; }
    const BlockView& CurrentView() const { return view_; }
    int FlashPhase() const { return flashPhase_; }
    int IconPixels() const { return iconPixels_; }
    QLineEdit* AddressEdit() const { return addressEdit_; }
    QLineEdit* OriginEdit() const { return originEdit_; }
    QLineEdit* StartEdit() const { return startEdit_; }
    QLineEdit* StopEdit() const { return stopEdit_; }
    DebugView* Debug() const { return debugView_; }
    const DebugAddressFields& AddressFields() const { return addressFields_; }

    // How messages and questions reach the user; a test replaces them so it
    // need not wait on a modal box.
    std::function<void(const QString&)> showMessage;
    std::function<Answer(const QString&)> askQuestion;
    // Runs the open dialog; returns the chosen file or an empty text.
    std::function<QString(QFileDialog&)> runFileDialog;
    // Runs the archive member chooser; returns the chosen member or nothing.
    std::function<std::string(TOpenZipFileForm&)> runArchiveDialog;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPages();
    void BuildMenus();
    void BuildToolBars();
    void ConnectActions();
    QToolBar* AddBar(QMainWindow* host, const char* caption, const char* objectName, int helpContext = 0);
    void ApplyDefaults();
    void ApplySetting(const std::string& name);
    void StoreSetting(const char* name, const std::string& value);
    void StoreBool(const char* name, bool on) { StoreSetting(name, on ? "1" : "0"); }
    // Stores a listing option, checks its action and shows the page anew.
    void SetListingFlag(const char* setting, ActionId action, bool on);
    bool Flag(const char* name) const { return settings_.Boolean(name); }

    bool LoadStream(bool showFileWindow, const QString& fileName, bool showMessages);
    // The same around any load: the file window, the progress bar and the
    // steps after it.
    bool LoadStream(bool showFileWindow, bool showMessages, const std::function<LoadResult(const LoadFeedback&)>& load);
    // The member the user picks among those the archive offers; empty when
    // none is offered or the user cancels.
    std::string ChooseArchiveMember(const QString& archivePath, bool showMessages);
    void LoadArchiveMemberFrom(bool showFileWindow, bool showMessages, const QString& archivePath,
                               const std::string& memberName);
    void SetFileName(const QString& name, bool fromArchive, int fileTypeId);
    void AddRecentFile(const QString& name);
    void FillRecentFilesMenu();
    void FillToolbarsMenu();
    void UpdateViewMenu();
    void RewriteAddressEdits(bool wasHexadecimal);
    // The origin, Start and Stop fields: typing, leaving, and showing what
    // their rules made of them.
    void ConnectAddressFields();
    void ShowAddressFields();
    void DisablePageActions();
    void EnablePageAction(ActionId id, bool on = true);
    void ReadWindowPlacement(QSettings& store);
    void WriteWindowPlacement(QSettings& store);
    QList<QMainWindow*> PageHosts() const;
    bool OfferMenuBarBack(QObject* watched, QContextMenuEvent* event);

    TSpectrumFile doc_;
    Settings settings_;
    ScreenBuffer screen_;
    BlockView view_;
    bool viewHasBlock_ = false;
    // The listing the SCREEN$ page shows and the row at its top.
    ScreenListing listing_;
    int listingFirstRow_ = 1;

    ActionRegistry* actions_ = nullptr;
    FileWindow* fileWindow_ = nullptr;
    QTabWidget* pages_ = nullptr;
    ScreenView* screenView_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    TextView* textView_ = nullptr;
    QProgressBar* textProgress_ = nullptr;
    SysVarsView* sysVarsView_ = nullptr;
    PictureView* pictureView_ = nullptr;
    ByteView* byteView_ = nullptr;
    BlockInfoView* blockInfoView_ = nullptr;
    QLineEdit* addressEdit_ = nullptr;
    QLineEdit* originEdit_ = nullptr;
    QLineEdit* startEdit_ = nullptr;
    QLineEdit* stopEdit_ = nullptr;
    DebugView* debugView_ = nullptr;
    // What the origin, Start and Stop fields hold and stand for.
    DebugAddressFields addressFields_;
    QToolBar* mainMenuBar_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QMenu* toolbarsMenu_ = nullptr;
    QMenu* viewMenu_ = nullptr;
    QAction* recentMenuAction_ = nullptr;
    HelpLayer* help_ = nullptr;
    FamilyLink* family_ = nullptr;
    Taboutform* about_ = nullptr;

    QString commandLineFile_;
    QString fileName_;
    int fileTypeId_ = 0;
    bool fromArchive_ = false;
    // The member shown, when the file is an archive.
    QString archiveMember_;
    QString lastDialogFile_;
    QString lastSaveFile_;
    QStringList recentFiles_;

    QTimer idleTimer_;
    QTimer flashTimer_;
    int repaintLevel_ = 0;
    int flashPhase_ = 0;
    int iconPixels_ = 16;

    bool firstActivationPending_ = true;
    bool settingsRead_ = false;
    bool shutDown_ = false;
};

}  // namespace lumenprobe::ui
