// The main window's dialogs: About, Help, Keyboard shortcuts and DICOM tags in the dialog frame.

#include "app/key_bindings.h"
#include "app/main_window.h"
#include "app/text_table.h"
#include "app/virtual_keys.h"
#include "ui/theme.h"
#include "view/about_page.h"
#include "view/help_page.h"
#include "view/shortcuts_page.h"
#include "view/tags_page.h"

#include <QKeyEvent>

namespace vel {

namespace {

// The shortcuts and help pages over the shell's key bindings; a new binding is written to keys.ini
// and used by the main window's key handling at once.
class KeyBindingTable final : public ShortcutTable {
  public:
    // Rows follow keyCommands() one to one, so a row number is an index into that list for every
    // method here.
    int rowCount() const override { return int(keyCommands().size()); }
    QString label(int row) const override {
        // The command's UTF-16 label key is turned into a std::string key and looked up through
        // uiText.
        return uiText(QString::fromUtf16(keyCommands()[size_t(row)].labelKey).toStdString());
    }
    QString keyText(int row) const override {
        // Reads the key as bound now, with its Ctrl flag, so a rebinding made in the dialog shows
        // on the next read.
        const KeyBinding b = boundKey(row);
        return QString::fromStdString(keyName(b.key, b.ctrl));
    }
    void bind(int row, const QKeyEvent& e) override {
        // Of the modifiers only Ctrl is kept; Alt and Shift held during the press are not stored
        // in the binding.
        setKeyBinding(row, virtualKey(e), e.modifiers().testFlag(Qt::ControlModifier));
    }
    void reset() override { resetKeyBindings(); }
};

// Only the Help title carries the program name; a kind outside the four cases gets an empty title.
QString dialogTitle(dlg::Kind kind) {
    switch (kind) {
    case dlg::Kind::About:
        return uiText("about");
    case dlg::Kind::Help:
        return uiText("help") + QStringLiteral(" — VELDOR");
    case dlg::Kind::Keys:
        return uiText("keysTitle2");
    case dlg::Kind::Tags:
        return uiText("tags");
    }
    return {};
}

} // namespace

// One key table serves every pass. Each pass builds a fresh page and frame for the current kind
// and shows it modally. When the page ends with switchToKeys, the loop reopens as the Keys dialog;
// any other result closes it.
void MainWindow::showDialog(dlg::Kind kind) {
    KeyBindingTable keys;
    for (;;) {
        const QSize size = dlg::dialogSize(kind);
        std::unique_ptr<DialogPage> page;
        switch (kind) {
        case dlg::Kind::About:
            page = std::make_unique<AboutPage>(AboutTexts{uiText("version"), uiText("developer")});
            break;
        case dlg::Kind::Help:
            page = std::make_unique<HelpPage>(keys, size.width());
            break;
        case dlg::Kind::Keys:
            page = std::make_unique<ShortcutsPage>(keys);
            break;
        case dlg::Kind::Tags: {
            const DicomImage* image =
                paneImage(state_.viewer.view, state_.viewer.series, state_.viewer.view.activePane);
            // With no image in the active pane the Tags dialog still opens, with an empty table
            // under its two headings.
            page = std::make_unique<TagsPage>(image ? tagRows(*image) : std::vector<TagRow>{},
                                              uiText("tagCol"), uiText("valCol"));
            break;
        }
        }
        DialogFrame frame(this, dialogTitle(kind), size, std::move(page), themeColours(currentTheme()));
        frame.exec();
        if (frame.result() != PageAction::switchToKeys) return;
        kind = dlg::Kind::Keys;
    }
}

} // namespace vel
