#include "ui/MainWindow.h"

#include <set>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QMimeDatabase>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QTreeView>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <new>

#include "document/BlockData.h"
#include "document/BlockTypes.h"
#include "document/FileTypes.h"
#include "imageio/PictureDecode.h"
#include "imageio/ScreenSave.h"
#include "screen/ScrFile.h"
#include "screen/ScreenRenderer.h"
#include "platform/ArchiveReader.h"
#include "ui/AboutBox.h"
#include "ui/BlockInfoView.h"
#include "ui/ByteView.h"
#include "ui/FamilyLink.h"
#include "ui/ArchiveDialog.h"
#include "ui/FileListModel.h"
#include "ui/FileWindow.h"
#include "ui/HelpLayer.h"
#include "ui/PictureView.h"
#include "ui/PrintPreviewDialog.h"
#include "ui/ScreenView.h"
#include "ui/SettingsStore.h"
#include "ui/ShellText.h"
#include "ui/SysVarsView.h"
#include "ui/TextView.h"
#include "views/BlockInfoPage.h"
#include "views/BytePage.h"
#include "views/PicturePage.h"
#include "views/PrintPages.h"
#include "views/SysVarsPage.h"
#include "views/TextPage.h"

namespace lumenprobe::ui {

namespace {

// The open dialog offers every Spectrum file type and the archives.
constexpr std::uint16_t kOpenDialogMask = kRequestAllSupported | kCategoryArchives | kCategorySpectrum;

QString FromLatin1(const std::string& text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }

}  // namespace

Tmainform::Tmainform(const QString& commandLineFile, QWidget* parent)
    : QMainWindow(parent), commandLineFile_(commandLineFile)
{
    setObjectName(QStringLiteral("Tmainform"));
    setAcceptDrops(true);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);

    actions_ = new ActionRegistry(this);
    // Shortcuts keep working while the main menu bar is closed.
    for (QAction* a : actions_->All()) addAction(a);

    BuildPages();
    fileWindow_ = new FileWindow(doc_, this);
    addDockWidget(Qt::RightDockWidgetArea, fileWindow_);
    fileWindow_->hide();
    BuildToolBars();
    BuildMenus();
    help_ = new HelpLayer(this);
    about_ = new Taboutform(this);
    ConnectActions();
    family_ = new FamilyLink(this);
    family_->onMessage = [this](const SiblingRecord& message) { HandleCopyData(message); };
    for (const auto& [action, target] : {std::pair{ActionId::SendScreenToBrackenspinner, kSiblingBrackenspinner},
                                         std::pair{ActionId::SendScreenToFenwright, kSiblingFenwright},
                                         std::pair{ActionId::SendScreenToQuillerbright, kSiblingQuillerbright}})
        connect(Action(action), &QAction::triggered, this, [this, target = target] { sendScreen(target); });

    doc_.OnListChanged = [this](int count, bool repaint) {
        // A load runs inside one update bracket: the list stands still until
        // it ends and then takes the new count at once.
        if (repaint) fileWindow_->Model()->SetItemCount(count);
        fileWindow_->List()->setUpdatesEnabled(repaint);
    };
    doc_.OnModified = [this] { fileWindow_->Model()->SetItemCount(doc_.BlockCount()); };

    showMessage = [this](const QString& text) {
        QMessageBox::warning(this, QString::fromLatin1(kProgramName), text);
    };
    askQuestion = [this](const QString& text) {
        switch (QMessageBox::question(this, QString::fromLatin1(kProgramName), text,
                                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        default: return Answer::Cancel;
        }
    };
    runArchiveDialog = [](TOpenZipFileForm& chooser) {
        return chooser.exec() == QDialog::Accepted ? chooser.ChosenMember() : std::string();
    };
    runFileDialog = [](QFileDialog& dialog) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
        return dialog.selectedFiles().front();
    };

    idleTimer_.setSingleShot(true);
    idleTimer_.setInterval(0);
    connect(&idleTimer_, &QTimer::timeout, this, &Tmainform::IdlePass);
    flashTimer_.setInterval(312);
    connect(&flashTimer_, &QTimer::timeout, this, &Tmainform::FlashTick);
    flashTimer_.start();

    clearScreen(screen_, 56);
    ApplyDefaults();
    SetFileName({}, false, 0);
    requestRepaint(4);
    RefreshActivePage();

    // Designed for 646 x 381 with 13-pixel text; the bars need a little more.
    resize(1100, 720);
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect available = s->availableGeometry();
        resize(std::min(width(), available.width()), std::min(height(), available.height()));
        move(available.center() - rect().center());
    }
    qApp->installEventFilter(this);
}

Tmainform::~Tmainform()
{
    qApp->removeEventFilter(this);
    idleTimer_.stop();
    flashTimer_.stop();
    Shutdown();
    doc_.OnListChanged = nullptr;
    doc_.OnModified = nullptr;
    // A field that has the focus is left as its widgets go, after this
    // window's part is gone: nothing may answer that.
    for (QLineEdit* edit : {addressEdit_, originEdit_, startEdit_, stopEdit_}) edit->disconnect(this);
    // The list model reads the document, which goes before the child widgets.
    delete fileWindow_;
    fileWindow_ = nullptr;
}

// ---------------------------------------------------------------- loading

namespace {

// The caption of an archive member: the archive's name, shortened as any file
// name is, then "|" and the member, the way another instance names one.
QString ArchiveMemberCaption(const QString& archive, const QString& member, const QFontMetrics& metrics)
{
    const QString tail = QLatin1Char('|') + member;
    const int room = std::max(120, 400 - metrics.horizontalAdvance(tail));
    return kCaptionPrefix + QLatin1Char('[') + ShortenFileName(archive, room, metrics) + tail + QLatin1Char(']');
}

}  // namespace

void Tmainform::SetFileName(const QString& name, bool fromArchive, int fileTypeId)
{
    fileName_ = name;
    fromArchive_ = fromArchive;
    if (!fromArchive) archiveMember_.clear();
    fileTypeId_ = fileTypeId ? fileTypeId : FileTypeOfName(QFile::encodeName(name).toStdString());
    setWindowTitle(fromArchive && !archiveMember_.isEmpty() ? ArchiveMemberCaption(name, archiveMember_, fontMetrics())
                                                            : WindowCaption(name, fontMetrics()));
}

void Tmainform::AddRecentFile(const QString& name)
{
    recentFiles_.removeAll(name);
    recentFiles_.prepend(name);
    while (recentFiles_.size() > kMaxRecentFiles) recentFiles_.removeLast();
}

namespace {

// Qt's own file dialog gives its Size, Type and Date columns the room of a
// few short sample texts and opens narrower than its four columns, so the
// dates of this locale and longer type names come out cut. When it is shown
// (its parts are laid out by then, and nothing is on the screen yet) the
// columns are widened to the longest texts they can show and the dialog to
// all four columns.
class FileDialogFitter : public QObject {
public:
    explicit FileDialogFitter(QFileDialog& dialog) : QObject(&dialog), dialog_(dialog)
    {
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &dialog_ && event->type() == QEvent::Show) Fit();
        return false;
    }

private:
    // The width the view's cells ask for to show `text` in full.
    static int CellWidth(const QTreeView& view, const QString& text)
    {
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.features = QStyleOptionViewItem::HasDisplay;
        option.text = text;
        return view.style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), &view).width();
    }

    // The longest texts of the Size, Type and Date columns, as the dialog's
    // file system model writes them.
    QStringList LongestTexts(const QTreeView& view) const
    {
        const QLocale locale = QLocale::system();
        auto widest = [&view](const QStringList& texts) {
            QString best;
            for (const QString& t : texts)
                if (view.fontMetrics().horizontalAdvance(t) > view.fontMetrics().horizontalAdvance(best)) best = t;
            return best;
        };
        QStringList sizes;  // 1023.99 of each unit from KiB to TiB
        for (qint64 unit = qint64(1) << 10; unit <= (qint64(1) << 40); unit <<= 10)
            sizes << locale.formattedDataSize(unit * 1023 + unit / 100 * 99);
        QStringList types{QFileIconProvider().type(QFileInfo(dialog_.directory().absolutePath()))};
        const QMimeDatabase mimes;
        static const QRegularExpression kPattern(QStringLiteral("\\*\\.([^ )]+)"));
        for (const QString& filter : dialog_.nameFilters())
            for (auto match = kPattern.globalMatch(filter); match.hasNext();)
                types << mimes.mimeTypeForFile(QStringLiteral("x.") + match.next().captured(1),
                                               QMimeDatabase::MatchExtension)
                             .comment();
        QStringList dates;
        for (int month = 1; month <= 12; ++month)
            dates << locale.toString(QDateTime(QDate(2000, month, 28), QTime(23, 59, 59)), QLocale::ShortFormat);
        return {widest(sizes), widest(types), widest(dates)};
    }

    void Fit()
    {
        dialog_.removeEventFilter(this);
        auto* view = dialog_.findChild<QTreeView*>();
        if (!view) return;
        QHeaderView* header = view->header();
        const QStringList texts = LongestTexts(*view);
        for (int column = 1; column <= texts.size() && column < header->count(); ++column) {
            const int wanted = std::max(CellWidth(*view, texts[column - 1]), header->sectionSizeHint(column));
            if (header->sectionSize(column) < wanted) header->resizeSection(column, wanted);
        }
        const int missing = header->length() - view->viewport()->width();
        if (missing <= 0) return;
        int width = dialog_.width() + missing;
        if (const QScreen* screen = dialog_.screen()) width = std::min(width, screen->availableGeometry().width());
        dialog_.resize(std::max(width, dialog_.width()), dialog_.height());
    }

    QFileDialog& dialog_;
};

// Applies a prepared setup to Qt's own file dialog, which compares the
// patterns without regard to case, as the file types are meant (some desktop
// dialogs would miss "GAME.TAP"). The dialog starts in the folder of
// `startFile` and, when `selectName` is set, on its name.
void SetUpFileDialog(QFileDialog& dialog, const FileDialogSetup& setup, const QString& startFile, bool selectName)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    new FileDialogFitter(dialog);
    const QStringList filters = QtNameFilters(setup.filter);
    dialog.setNameFilters(filters);
    if (setup.filterIndex >= 1 && setup.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[setup.filterIndex - 1]);
    if (!setup.defaultExtension.empty()) dialog.setDefaultSuffix(QString::fromStdString(setup.defaultExtension));
    if (startFile.isEmpty()) return;
    dialog.setDirectory(QFileInfo(startFile).absolutePath());
    if (selectName) dialog.selectFile(QFileInfo(startFile).fileName());
}

}  // namespace

void Tmainform::OpenFromDialog()
{
    const std::string current = QFile::encodeName(lastDialogFile_).toStdString();
    QFileDialog dialog(this, QStringLiteral("Open"));
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    SetUpFileDialog(dialog, PrepareFileDialog(current, FileTypeOfName(current), kOpenDialogMask, {}), lastDialogFile_,
                    true);
    // Archives of the types the table does not name are read all the same.
    QStringList patterns;
    for (const std::string& e : ExtraArchiveExtensions()) patterns << QStringLiteral("*.") + QString::fromStdString(e);
    const QString selected = dialog.selectedNameFilter();
    dialog.setNameFilters(dialog.nameFilters()
                          << QStringLiteral("Other compressed files (%1)").arg(patterns.join(QLatin1Char(' '))));
    dialog.selectNameFilter(selected);
    const QString chosen = runFileDialog(dialog);
    if (chosen.isEmpty()) return;
    lastDialogFile_ = chosen;
    OpenFile(true, chosen, true, true);
}

void Tmainform::SaveScreenFromDialog()
{
    // The five types a screen can be saved as; the screen file entry first.
    static const std::set<int> kSaveTypes = {kFileScr, kFileBmp, kFileGif, kFileJpg, kFilePng};
    const std::string current = QFile::encodeName(lastSaveFile_).toStdString();
    QFileDialog dialog(this, QStringLiteral("Save screen as"));
    dialog.setObjectName(QStringLiteral("SaveScreenDialog"));
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The first save starts where the open dialog was last.
    const bool saved = !lastSaveFile_.isEmpty();
    SetUpFileDialog(dialog, PrepareFileDialog(current, kFileScr, 0, kSaveTypes), saved ? lastSaveFile_ : lastDialogFile_,
                    saved);
    const QString chosen = runFileDialog(dialog);
    if (chosen.isEmpty()) return;
    lastSaveFile_ = chosen;
    const auto result = SaveScreenAs(QFile::encodeName(chosen).toStdString(), screen_, screenView_->Bitmap());
    if (result == ScreenSaveResult::Failed) showMessage(QString::fromLatin1(kFileWriteError));
}

void Tmainform::HandleCopyData(const SiblingRecord& message)
{
    // The sender would have brought this window to the front before sending.
    if (isMinimized()) showNormal();
    if (!isActiveWindow()) {
        raise();
        activateWindow();
    }
    const DecodedSiblingMessage m = decodeSiblingMessage(message);
    switch (m.command) {
    case kCommandOpen: {
        if (!m.decoded) return;
        const QString text = QFile::decodeName(QByteArray::fromStdString(m.text));
        // "archive|member", unless the whole text names a file: a name here
        // may hold a "|" of its own.
        if (!QFileInfo(text).isFile())
            for (qsizetype bar = text.indexOf(QLatin1Char('|')); bar > 0; bar = text.indexOf(QLatin1Char('|'), bar + 1))
                if (QFileInfo(text.left(bar)).isFile()) {
                    OpenArchiveMember(false, false, text.left(bar), text.mid(bar + 1));
                    return;
                }
        OpenFile(false, text, false, false);
        break;
    }
    case kCommandBlock: {
        if (!m.decoded) return;
        const std::optional<BlockView> view = ReceivedBlockView(m.text, m.data);
        if (view)
            ShowBlock(*view);
        else
            ClearViews();
        break;
    }
    case kCommandClearViews: ClearViews(); break;
    default: break;
    }
}

void Tmainform::sendScreen(int target)
{
    // The tape block editor takes a ULAplus palette as a block of its own;
    // the others take it after the screen bytes.
    const bool separatePalette = target == kSiblingBrackenspinner && HasUlaPlusPalette(screen_.mode);
    std::ostringstream screenStream, paletteStream;
    if (!writeScreenImage(screen_, screenStream, separatePalette ? paletteStream : screenStream)) {
        showMessage(QStringLiteral("Internal error!"));
        return;
    }
    const QString notFound = QString::fromStdString(siblingDisplayName(target)) +
                             QStringLiteral(" not found. Please open it and try again!");
    auto bytesOf = [](const std::ostringstream& stream) {
        const std::string text = stream.str();
        return Bytes(text.begin(), text.end());
    };
    const Bytes screenBytes = bytesOf(screenStream);
    TSpectrumFile sent;
    sent.AddBlock(IsHiColourMode(screen_.mode) ? timexhicolorscreensblock : screensblock, {}, false, 0,
                  std::int64_t(screenBytes.size()), screenBytes);
    bool delivered = family_->sendToSibling(target, sent.GetRowText(0), false, true, sent.GetData(0));
    if (delivered && separatePalette) {
        const Bytes palette = bytesOf(paletteStream);
        sent.AddBlock(ulapluspalette, {}, false, 0, std::int64_t(palette.size()), palette);
        delivered = family_->sendToSibling(target, sent.GetRowText(1), true, false, sent.GetData(1));
    }
    if (!delivered) showMessage(notFound);
}

void Tmainform::OpenRecentFile(const QString& fileName)
{
    if (!QFileInfo(fileName).isFile()) {
        showMessage(QStringLiteral("The file does not exist!"));
        return;
    }
    OpenFile(true, fileName, true, true);
}

void Tmainform::HandleDroppedFiles(const QStringList& fileNames)
{
    if (fileNames.isEmpty()) return;
    const QString& first = fileNames.front();
    if (QFileInfo(first).isFile())
        OpenFile(true, first, true, true);
    else
        showMessage(QStringLiteral("Cannot load dropped file!"));
}

void Tmainform::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void Tmainform::dropEvent(QDropEvent* event)
{
    QStringList names;
    for (const QUrl& url : event->mimeData()->urls()) names.append(url.isLocalFile() ? url.toLocalFile() : QString());
    event->acceptProposedAction();
    HandleDroppedFiles(names);
}

void Tmainform::OpenFile(bool showFileWindow, const QString& fileName, bool allowArchive, bool showMessages)
{
    if (fileName.isEmpty()) return;
    // Opened for reading only: the file and its attributes stay as they are.
    QFile probe(fileName);
    if (!probe.open(QIODevice::ReadOnly)) return;
    probe.close();
    const QString path = QFileInfo(fileName).absoluteFilePath();
    if (allowArchive && IsArchiveFileName(QFile::encodeName(path).toStdString())) {
        const std::string member = ChooseArchiveMember(path, showMessages);
        if (!member.empty()) LoadArchiveMemberFrom(showFileWindow, showMessages, path, member);
        return;
    }
    if (LoadStream(showFileWindow, path, showMessages)) {
        AddRecentFile(path);
        SetFileName(path, false, 0);
    } else {
        // The previous document is gone whether or not the load succeeded.
        SetFileName({}, false, 0);
    }
}

void Tmainform::OpenArchiveMember(bool showFileWindow, bool showMessages, const QString& archiveName,
                                  const QString& memberName)
{
    if (archiveName.isEmpty() || memberName.isEmpty()) return;
    QFile probe(archiveName);
    if (!probe.open(QIODevice::ReadOnly)) return;
    probe.close();
    const QString path = QFileInfo(archiveName).absoluteFilePath();
    if (!IsArchiveFileName(QFile::encodeName(path).toStdString())) return;
    LoadArchiveMemberFrom(showFileWindow, showMessages, path, memberName.toUtf8().toStdString());
}

std::string Tmainform::ChooseArchiveMember(const QString& archivePath, bool showMessages)
{
    const ArchiveListing listing = ListOfferedMembers(QFile::encodeName(archivePath).toStdString());
    switch (listing.status) {
    case ListStatus::Listed: break;
    case ListStatus::Password: return {};  // the archive wants a password: nothing to offer, and nothing to say
    case ListStatus::NoMembers:
        if (showMessages) showMessage(QString::fromLatin1(kNoCompressedFileMessage));
        return {};
    }
    TOpenZipFileForm chooser(this);
    chooser.SetMembers(listing.members);
    return runArchiveDialog(chooser);
}

void Tmainform::LoadArchiveMemberFrom(bool showFileWindow, bool showMessages, const QString& archivePath,
                                      const std::string& memberName)
{
    // A member that cannot be extracted (encrypted, damaged, empty or beyond
    // the size cap) loads nothing and leaves the document as it was.
    ExtractedMember extracted = ExtractArchiveMember(QFile::encodeName(archivePath).toStdString(), memberName);
    if (extracted.status != ExtractStatus::Extracted) return;
    SharedBufferPtr bytes;
    try {
        bytes = std::make_shared<const SharedBuffer>(std::move(extracted.bytes));
    } catch (const std::bad_alloc&) {
        return;
    }
    // Loaded under the member's own name: its extension picks the reader and
    // the file rows give its own size and CRC.
    const bool loaded = LoadStream(showFileWindow, showMessages, [&](const LoadFeedback& feedback) {
        return LoadBytes(doc_, bytes, memberName, settings_, feedback);
    });
    if (loaded) {
        AddRecentFile(archivePath);
        archiveMember_ = QString::fromUtf8(memberName.data(), qsizetype(memberName.size()));
        SetFileName(archivePath, true, 0);
    } else {
        SetFileName({}, false, 0);
    }
}

bool Tmainform::LoadStream(bool showFileWindow, const QString& fileName, bool showMessages)
{
    return LoadStream(showFileWindow, showMessages, [&](const LoadFeedback& feedback) {
        return LoadFile(doc_, QFile::encodeName(fileName).toStdString(), settings_, feedback);
    });
}

bool Tmainform::LoadStream(bool showFileWindow, bool showMessages,
                           const std::function<LoadResult(const LoadFeedback&)>& load)
{
    if (showFileWindow && fileWindow_->isHidden()) SetFileWindowVisible(true);
    QProgressBar* bar = fileWindow_->ProgressBar();
    bar->setValue(0);
    bar->show();

    LoadFeedback feedback;
    feedback.showMessages = showMessages;
    std::int64_t maximum = 0;
    QElapsedTimer sinceRepaint;
    sinceRepaint.start();
    feedback.progress.setMaximum = [&maximum](std::int64_t m) { maximum = m; };
    feedback.progress.setPosition = [&maximum, &sinceRepaint, bar](std::int64_t position) {
        const double fraction = maximum > 0 ? std::clamp(double(position) / double(maximum), 0.0, 1.0) : 0.0;
        const int value = int(std::lround(fraction * bar->maximum()));
        if (value == bar->value()) return;
        bar->setValue(value);
        // The load holds the event loop; the bar is painted at once, but no
        // more often than the eye can follow.
        if (sinceRepaint.elapsed() >= 40) {
            bar->repaint();
            sinceRepaint.restart();
        }
    };
    feedback.showMessage = [this](const std::string& message) { showMessage(FromLatin1(message)); };
    feedback.ask = [this](const std::string& question) { return askQuestion(FromLatin1(question)); };

    const LoadResult result = load(feedback);
    bar->hide();
    if (result.fileTypeId == 0) return false;
    if (result.selectedRow >= 0) fileWindow_->SelectRow(result.selectedRow);
    if (result.shown) {
        switch (result.shown->action) {
        case RowClickAction::ShowBlock: ShowBlock(result.shown->view); break;
        case RowClickAction::ClearViews: ClearViews(); break;
        case RowClickAction::Nothing: break;
        }
    }
    return true;
}

// ---------------------------------------------------------------- routing

int Tmainform::ActivePage() const { return pages_->currentIndex(); }

void Tmainform::RowClicked()
{
    const int row = fileWindow_->SelectedRow();
    if (row < 0) {
        ClearViews();
        return;
    }
    const ShownBlock shown = ShowRow(doc_, row);
    switch (shown.action) {
    case RowClickAction::ShowBlock: ShowBlock(shown.view); break;
    case RowClickAction::ClearViews: ClearViews(); break;
    case RowClickAction::Nothing: break;
    }
}

void Tmainform::ShowSelectedRow()
{
    const int row = fileWindow_->SelectedRow();
    fileWindow_->SelectRow(row);
    RowClicked();
}

void Tmainform::ShowBlock(const BlockView& view)
{
    clearScreen(screen_, 56);
    view_ = view;
    viewHasBlock_ = true;
    if (view_.screenMode) LoadScreenBytes(screen_, view_.bytes, view_.palette ? &*view_.palette : nullptr);
    // The block's address becomes the origin and empties Start and Stop.
    addressFields_.BlockSelected(view_.address);
    ShowAddressFields();
    const int page = PageForViewKind(view_.viewKind, !view_.bytes.empty(), ActivePage());
    if (page != ActivePage()) {
        // One refresh below, not a second one from the page change.
        const QSignalBlocker blocker(pages_);
        pages_->setCurrentIndex(page);
    }
    RefreshActivePage();
}

void Tmainform::ClearViews()
{
    view_ = BlockView{};
    viewHasBlock_ = false;
    clearScreen(screen_, 56);
    sysVarsView_->ShowRows({});
    RefreshActivePage();
}

void Tmainform::DisablePageActions()
{
    zoomBox_->setEnabled(false);
    for (const ActionDef& def : ActionTable())
        if (def.pageBound) Action(def.id)->setEnabled(false);
}

void Tmainform::EnablePageAction(ActionId id, bool on) { Action(id)->setEnabled(on); }

void Tmainform::RefreshActivePage()
{
    if (!pages_ || !zoomBox_) return;
    screenView_->ScrollBar()->hide();
    DisablePageActions();
    switch (ActivePage()) {
    case kPageScreen: {
        zoomBox_->setEnabled(!Flag("ScreensStretchedView"));
        for (ActionId id : {ActionId::ScreensStretch, ActionId::Grid, ActionId::ScreensColours, ActionId::Blinking,
                            ActionId::FileSaveAsScreen, ActionId::SendScreenToBrackenspinner,
                            ActionId::SendScreenToFenwright, ActionId::SendScreenToQuillerbright})
            EnablePageAction(id);
        const ScreenPageContent page = BuildScreenPage(view_, settings_, screen_);
        listing_ = page.listing;
        listingFirstRow_ = 1;
        if (page.listingActions)
            for (ActionId id : {ActionId::Rem, ActionId::Line0, ActionId::Structured, ActionId::Indentation,
                                ActionId::Token48, ActionId::Token128, ActionId::TokenBeta3, ActionId::TokenBeta4})
                EnablePageAction(id);
        EnablePageAction(ActionId::Print, page.printEnabled);
        if (page.kind == ScreenPageKind::Listing && listing_.NeedsScrollBar()) {
            // A Qt scroll bar's maximum is the last value it can reach (the
            // page step only sizes the slider), so the range is the first
            // rows that still fill the screen: 1 to total - 23.
            QScrollBar* bar = screenView_->ScrollBar();
            const QSignalBlocker blocker(bar);
            bar->setRange(1, listing_.HighestFirstRow());
            bar->setSingleStep(1);
            bar->setPageStep(kScreenRows);
            bar->setValue(1);
            bar->show();
        }
        requestRepaint(3);
        break;
    }
    case kPageText: RefreshTextView(); break;
    case kPageSysVars:
        EnablePageAction(ActionId::Hex);
        FillSysVarsView();
        EnablePageAction(ActionId::Print, sysVarsView_->rowCount() > 0);
        break;
    case kPagePicture: RefreshPictureView(); break;
    case kPageBytes: {
        const auto columns = settings_.Integer("ByteViewColumns");
        EnablePageAction(ActionId::Hex);
        EnablePageAction(ActionId::HexEditLessColumns, columns > 4);
        EnablePageAction(ActionId::HexEditMoreColumns, columns < 16);
        EnablePageAction(ActionId::CopyHexDebugEdit, !view_.bytes.empty());
        EnablePageAction(ActionId::Print, !view_.bytes.empty());
        FillByteView();
        break;
    }
    case kPageDebug: RefreshDebugView(); break;
    case kPageBlockInfo: FillBlockInfoView(); break;
    default: break;
    }
}

void Tmainform::RefreshPictureView()
{
    EnablePageAction(ActionId::PicViewStretch);
    EnablePageAction(ActionId::PicViewProportional, Flag("PicViewStetchedView"));
    pictureView_->SetStretch(Flag("PicViewStetchedView"), Flag("PicViewProportionalView"));
    const PicturePage page = BuildPicturePage(view_, DecodePicture);
    if (page.drawn) {
        pictureView_->ShowPicture(page.image);
        EnablePageAction(ActionId::Print);
    } else if (!page.message.empty()) {
        // A picture that cannot be drawn leaves the one before in place.
        if (showMessage) showMessage(QString::fromLatin1(page.message));
    } else {
        pictureView_->Clear();
    }
}

std::optional<PrintContent> Tmainform::ActivePagePrintContent() const
{
    if (!viewHasBlock_) return std::nullopt;
    PrintPageState state;
    state.byteOrigin = Origin();
    state.debugRange = addressFields_.Range();
    state.flashPhase = flashPhase_;
    return BuildPrintContent(ActivePage(), doc_, fileWindow_->SelectedRow(), view_, settings_, state, DecodePicture);
}

void Tmainform::PrintActivePage()
{
    const std::optional<PrintContent> content = ActivePagePrintContent();
    if (!content) return;
    if (runPrintPreview) {
        runPrintPreview(*content);
        return;
    }
    const PrintSettings used = RunPrintPreview(this, *content, PrintSettingsOf(settings_));
    // The borders, the text height and the page limits are kept for the next time.
    StoreSetting("PrintOrientation", used.landscape ? "Landscape" : "Portrait");
    for (const auto& [name, value] : {std::pair{"PrintBorderLeft", used.borderLeft}, std::pair{"PrintBorderRight", used.borderRight},
                                      std::pair{"PrintBorderTop", used.borderTop}, std::pair{"PrintBorderBottom", used.borderBottom},
                                      std::pair{"PrintFontHeight", used.fontHeightMm}})
        StoreSetting(name, QString::number(value, 'f', 1).toStdString());
    StoreSetting("PrintMaxPages", std::to_string(used.maxPages));
    StoreBool("PrintPreviewAllPages", used.previewAllPages);
}

void Tmainform::EditOptionsFromDialog()
{
    OptionValues values = OptionValuesOf(settings_);
    const bool confirmed = runOptionsDialog ? runOptionsDialog(values) : EditOptions(this, values);
    if (!confirmed) return;
    StoreOptionValues(values, settings_);
    // The icon size shows at once; the other options take effect when next used.
    SetIconScaling(QString::fromStdString(settings_.Text("IconScaling")));
}

void Tmainform::RefreshTextView()
{
    EnablePageAction(ActionId::EditFont);
    const TextPageContent page = BuildTextPage(view_, settings_);
    if (page.listingActions)
        for (ActionId id : {ActionId::Token48, ActionId::Token128, ActionId::TokenBeta3, ActionId::TokenBeta4,
                            ActionId::Rem, ActionId::Line0, ActionId::Structured, ActionId::Indentation})
            EnablePageAction(id);
    if (page.styleActions)
        for (ActionId id : {ActionId::BASinListing, ActionId::TextEditColours, ActionId::TextEditSyntaxHighlight})
            EnablePageAction(id);
    EnablePageAction(ActionId::Print, page.printEnabled);
    if (page.kind == TextPageKind::Empty)
        textView_->ClearToWindowColours();
    else
        textView_->RenderRichText(page.lines, page.attributes, page.colourMode,
                                  page.kind == TextPageKind::Listing ? textProgress_ : nullptr);
    EnablePageAction(ActionId::EditCopyText, !textView_->document()->isEmpty());
}

void Tmainform::FillSysVarsView() { sysVarsView_->ShowRows(BuildSysVarsPage(view_, settings_)); }

std::int64_t Tmainform::Origin() const { return addressFields_.Range().origin; }

void Tmainform::FillByteView() { byteView_->ShowBytes(view_.bytes, ByteLayoutOf(settings_, Origin())); }

void Tmainform::FillBlockInfoView()
{
    blockInfoView_->ShowEntries(BuildBlockInfoPage(doc_, fileWindow_->SelectedRow()));
}

void Tmainform::ScrollListingTo(int firstRow)
{
    firstRow = std::clamp(firstRow, 1, listing_.HighestFirstRow());
    if (firstRow == listingFirstRow_) return;
    listingFirstRow_ = firstRow;
    listing_.Draw(screen_, listingFirstRow_);
    {
        const QSignalBlocker blocker(screenView_->ScrollBar());
        screenView_->ScrollBar()->setValue(listingFirstRow_);
    }
    // Dragging the slider shows each row as it passes.
    screenView_->Render(screen_, Flag("ScreensGridEnabled"), Flag("ScreensColoursEnabled"), flashPhase_);
    screenView_->PaintBox()->repaint();
}

void Tmainform::StepListing(int rows) { ScrollListingTo(listingFirstRow_ + rows); }

void Tmainform::PreviousBlock()
{
    const int row = NavigateBlock(doc_, fileWindow_->SelectedRow(), -1, Flag("See6912BlocksAsScreens"));
    if (row < 0) return;
    fileWindow_->SelectRow(row);
    ShowSelectedRow();
}

void Tmainform::NextBlock()
{
    const int row = NavigateBlock(doc_, fileWindow_->SelectedRow(), +1, Flag("See6912BlocksAsScreens"));
    if (row < 0) return;
    fileWindow_->SelectRow(row);
    ShowSelectedRow();
}

void Tmainform::FileWindowDoubleClicked()
{
    const DoubleClickResult result = FileWindowDoubleClick(doc_, fileWindow_->SelectedRow());
    if (result.action != DoubleClickAction::Nothing && result.select.first >= 0)
        fileWindow_->SelectRows(result.select.first, result.select.last);
}

// ---------------------------------------------------------------- drawing

void Tmainform::requestRepaint(int level)
{
    repaintLevel_ = std::max(repaintLevel_, level);
    if (!idleTimer_.isActive()) idleTimer_.start();
}

void Tmainform::IdlePass()
{
    const int level = repaintLevel_;
    repaintLevel_ = 0;
    const bool grid = Flag("ScreensGridEnabled"), colours = Flag("ScreensColoursEnabled");
    switch (level) {
    case 1: screenView_->Repaint(); break;
    case 2:
        // A flash tick costs a repaint only when something blinks.
        if (ScreenBlinks(screen_, screenView_->Render(screen_, grid, colours, flashPhase_))) screenView_->Repaint();
        break;
    case 3:
        screenView_->Render(screen_, grid, colours, flashPhase_);
        screenView_->Repaint();
        break;
    case 4:
        screenView_->Layout(int(settings_.Integer("ScreensZoomValue")), Flag("ScreensStretchedView"));
        screenView_->Render(screen_, grid, colours, flashPhase_);
        screenView_->Repaint();
        break;
    default: break;
    }
}

void Tmainform::FlashTick()
{
    // The phase only runs while the window is active and blinking is on; it
    // always returns to 0 so a stopped screen shows its normal colours.
    if ((isActiveWindow() && Flag("ScreensBlinkingEnabled")) || flashPhase_ == 1) {
        flashPhase_ ^= 1;
        requestRepaint(2);
    }
}

// ---------------------------------------------------------------- menus

void Tmainform::FillRecentFilesMenu()
{
    recentMenu_->clear();
    const QFontMetrics metrics(recentMenu_->font());
    for (const QString& file : recentFiles_) {
        QString caption = ShortenFileName(QDir::toNativeSeparators(file), 240, metrics);
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* entry = recentMenu_->addAction(caption);
        entry->setToolTip(file);
        connect(entry, &QAction::triggered, this, [this, file] { OpenRecentFile(file); });
    }
    recentMenu_->addSeparator();
    connect(recentMenu_->addAction(QStringLiteral("&Clear last used files list")), &QAction::triggered, this,
            [this] { recentFiles_.clear(); });
}

void Tmainform::FillToolbarsMenu()
{
    toolbarsMenu_->clear();
    // The window's own bars and tool window first, then each page's.
    QList<QWidget*> bars;
    for (QToolBar* bar : findChildren<QToolBar*>(Qt::FindDirectChildrenOnly)) bars.append(bar);
    bars.append(fileWindow_);
    for (QMainWindow* host : PageHosts())
        for (QToolBar* bar : host->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly)) bars.append(bar);
    for (QWidget* bar : bars) {
        QAction* entry = toolbarsMenu_->addAction(bar->windowTitle());
        entry->setCheckable(true);
        entry->setChecked(!bar->isHidden());
        const QString caption = bar->windowTitle();
        connect(entry, &QAction::triggered, this, [this, caption](bool on) {
            // The first bar or tool window with that caption.
            for (QToolBar* bar : findChildren<QToolBar*>())
                if (bar->windowTitle() == caption) {
                    bar->setVisible(on);
                    return;
                }
            if (fileWindow_->windowTitle() == caption) SetFileWindowVisible(on);
        });
    }
}

void Tmainform::UpdateViewMenu()
{
    Action(ActionId::ScreensColours)->setVisible(ActivePage() == kPageScreen);
    Action(ActionId::TextEditColours)->setVisible(ActivePage() == kPageText);
}

QMenu* Tmainform::createPopupMenu()
{
    if (!mainMenuBar_->isHidden()) return nullptr;
    auto* menu = new QMenu(this);
    connect(menu->addAction(QStringLiteral("&Reactivate main menu bar")), &QAction::triggered, mainMenuBar_,
            &QWidget::show);
    return menu;
}

bool Tmainform::OfferMenuBarBack(QObject* watched, QContextMenuEvent* event)
{
    // The controls under the mouse (the list, the pages, their edits) would
    // offer a menu of their own or none; while the main menu bar is closed a
    // right-click anywhere in the window, floating bars included, offers the
    // way back instead.
    if (!mainMenuBar_->isHidden() || event->reason() != QContextMenuEvent::Mouse) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    const QWidget* top = widget->window();
    const bool floatingPart = (qobject_cast<const QDockWidget*>(top) || qobject_cast<const QToolBar*>(top)) &&
                              top->parentWidget() && top->parentWidget()->window() == this;
    if (top != this && !floatingPart) return false;
    QMenu* menu = createPopupMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
    return true;
}

void Tmainform::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::FontChange) SetFileName(fileName_, fromArchive_, fileTypeId_);
}

bool Tmainform::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if (type == QEvent::ContextMenu) return OfferMenuBarBack(watched, static_cast<QContextMenuEvent*>(event));
    if (type != QEvent::KeyRelease && type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this) return false;
    auto* key = static_cast<QKeyEvent*>(event);

    // Up and Down scroll a listing on the SCREEN$ page, seen once: where the
    // key arrives first (the focus widget, or the window when none has it).
    if (type == QEvent::KeyPress && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) &&
        !(key->modifiers() & ~Qt::KeypadModifier) && ActivePage() == kPageScreen &&
        (view_.viewKind == programblock || view_.viewKind == varsblock)) {
        QWidget* focus = QApplication::focusWidget();
        if (widget == (focus ? focus : this)) {
            StepListing(key->key() == Qt::Key_Up ? -1 : +1);
            // In the file window the keys still move to the next row.
            return !(focus && fileWindow_->isAncestorOf(focus));
        }
    }

    // Releasing F10 alone brings the main menu bar back.
    if (type == QEvent::KeyRelease) {
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier && !key->isAutoRepeat() &&
            mainMenuBar_->isHidden())
            mainMenuBar_->show();
        return false;
    }
    // Alt shortcuts of enabled actions win over the menu titles' mnemonics
    // ("&Help" and Alt+H hexadecimal).
    if (!(key->modifiers() & Qt::AltModifier)) return false;
    const QKeySequence pressed(key->keyCombination());
    for (QAction* action : actions_->All()) {
        if (action->shortcut().isEmpty() || action->shortcut() != pressed || !action->isEnabled()) continue;
        if (type == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        action->trigger();
        return true;
    }
    return false;
}

}  // namespace lumenprobe::ui
