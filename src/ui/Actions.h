// The main window's actions, declared once in a table: caption, shortcut,
// help context, hint and toggle behaviour. Menus and toolbars are assembled
// from the registry; nothing else creates an action.
#pragma once

#include <QObject>

#include <array>
#include <cstddef>

class QAction;
class QActionGroup;

namespace lumenprobe::ui {

enum class ActionId {
    FileOpen,
    FileSaveAsScreen,
    ShowFile,
    PreviousBlock,
    NextBlock,
    Print,
    Exit,
    SendScreenToBrackenspinner,
    SendScreenToFenwright,
    SendScreenToQuillerbright,
    EditFont,
    EditCopyText,
    CopyHexDebugEdit,
    Token48,
    Token128,
    TokenBeta3,
    TokenBeta4,
    Rem,
    Line0,
    Structured,
    Indentation,
    Grid,
    ScreensColours,
    TextEditColours,
    TextEditSyntaxHighlight,
    BASinListing,
    Blinking,
    ScreensStretch,
    PicViewStretch,
    PicViewProportional,
    Hex,
    HexEditLessColumns,
    HexEditMoreColumns,
    Options,
    HelpContext,
    About,
};
constexpr std::size_t kActionCount = std::size_t(ActionId::About) + 1;

enum class Toggle {
    None,
    Check,         // independent toggle
    TokenSet,      // one of four: exactly one is checked
    TextColouring  // colours or syntax highlighting: at most one is checked
};

struct ActionDef {
    ActionId id;
    const char* objectName;
    const char* category;
    const char* caption;
    const char* shortcut;  // portable text ("Ctrl+O"), empty for none
    int helpContext;       // 0: none
    const char* hint;
    Toggle toggle;
    bool pageBound;  // disabled at each page refresh and enabled by the active page
};

const std::array<ActionDef, kActionCount>& ActionTable();
const ActionDef& ActionDefinition(ActionId id);

// The property name under which actions and widgets carry their help context.
inline constexpr const char* kHelpContextProperty = "helpContext";

class ActionRegistry : public QObject {
    Q_OBJECT
public:
    explicit ActionRegistry(QObject* parent);

    QAction* operator[](ActionId id) const { return actions_[std::size_t(id)]; }
    QAction* ByName(const QString& objectName) const;
    const std::array<QAction*, kActionCount>& All() const { return actions_; }

private:
    std::array<QAction*, kActionCount> actions_{};
    QActionGroup* tokenGroup_ = nullptr;
    QActionGroup* textColouringGroup_ = nullptr;
};

}  // namespace lumenprobe::ui
