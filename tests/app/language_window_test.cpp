// The interface language switched through its command on the real main window: the toolbar's
// labels and tooltips, the status line and the series panel follow, Russian comes back unchanged,
// and an open PACS dialog relabels itself.

#include "app/commands.h"
#include "net/ui/pacs_dialog.h"
#include "ui/toolbar.h"

#include "view/text_recorder.h"
#include "window_test.h"

#include <QApplication>
#include <QHelpEvent>
#include <QRegularExpression>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

namespace cmd = vel::cmd;
using testing_support::TextRecorder;

bool hasCyrillic(const QString& text) {
    return text.contains(QRegularExpression(QStringLiteral("\\p{Cyrillic}")));
}

// Every text a widget and its children draw.
QStringList drawnTexts(QWidget& widget) {
    TextRecorder recorder(widget.width(), widget.height());
    widget.render(&recorder);
    QStringList out;
    for (const testing_support::DrawnText& t : recorder.texts()) out << t.text;
    return out;
}

class LanguageWindowTest : public testing_support::LoadedWindowTest {
  protected:
    void choose(int language) {
        run(cmd::kLanguageFirst + language);
        QApplication::processEvents();
    }
    vel::Toolbar& toolbar() { return *window_->findChild<vel::Toolbar*>(); }
    // The tooltip the toolbar shows with the pointer on a button.
    QString tooltipAt(int buttonId) {
        const QRect r = toolbar().buttonRect(buttonId).value();
        const QPoint local = toolbar().mapFromGlobal(r.center());
        QHelpEvent help(QEvent::ToolTip, local, r.center());
        QApplication::sendEvent(&toolbar(), &help);
        return QToolTip::text();
    }
};

TEST_F(LanguageWindowTest, TheLanguageCommandRelabelsTheMainWindow) {
    vel::applyTheme(1); // a theme with labels under the toolbar's icons
    struct Case {
        int language;
        QStringList shown; // toolbar labels, then the series panel's count of series (%1)
        QString openTip;
        QString status;
    };
    for (const Case& c : {
             Case{1,
                  {"Open", "Layout", "Measure", "Help", "%1 series"},
                  "Open — Ctrl+O",
                  "Interface language: en"},
             Case{3,
                  {"Öffnen", "Anordnung", "Messen", "Hilfe", "%1 Serien"},
                  "Öffnen — Ctrl+O",
                  "Sprache der Oberfläche: de"},
             Case{9, {"打开", "布局", "测量", "帮助", "%1 个序列"}, "打开 — Ctrl+O", "界面语言: zh"},
             Case{0,
                  {"Открыть", "Раскладка", "Измерения", "Справка", "%1 сер."},
                  "Открыть — Ctrl+O",
                  "Язык интерфейса: ru"},
         }) {
        SCOPED_TRACE(c.language);
        choose(c.language);
        EXPECT_EQ(vel::language(), c.language);
        const QStringList texts = drawnTexts(*window_);
        // A text that mixes scripts is drawn in runs, one per font.
        const QString drawn = texts.join(QString());
        for (QString word : c.shown) {
            if (word.contains("%1")) word = word.arg(window_->viewer().series.size());
            EXPECT_TRUE(drawn.contains(word)) << word.toStdString();
        }
        if (c.language != 0) {
            for (const QString& t : texts) EXPECT_FALSE(hasCyrillic(t)) << t.toStdString();
        }
        EXPECT_EQ(tooltipAt(cmd::kOpen), c.openTip);
        EXPECT_EQ(window_->statusState().message.toStdString(), c.status.toStdString());
        EXPECT_TRUE(toolbar().currentLayout().labelled);
    }
}

TEST_F(LanguageWindowTest, AnOpenPacsDialogFollowsTheLanguage) {
    watch_.stop(); // the dialog stays open while the language changes
    QString englishHint, germanHint;
    QStringList english, german;
    bool seen = false;
    // The command runs the dialog in a loop of its own: the checks run inside it.
    QTimer::singleShot(200, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != "veldor_pacsdlg" || !w->isVisible()) continue;
            auto* dialog = static_cast<vel::PacsDialog*>(w);
            seen = true;
            englishHint = dialog->mainStatus();
            english = drawnTexts(*dialog);
            choose(3);
            germanHint = dialog->mainStatus();
            german = drawnTexts(*dialog);
            dialog->close();
        }
    });
    run(cmd::kPacs);
    ASSERT_TRUE(seen);
    EXPECT_EQ(englishHint, "Check the connection, then press Search");
    EXPECT_TRUE(english.contains("Patient name")) << english.join(" | ").toStdString();
    EXPECT_EQ(germanHint, "Verbindung prüfen, dann „Suchen“ drücken");
    EXPECT_TRUE(german.contains("Patientenname")) << german.join(" | ").toStdString();
    EXPECT_TRUE(german.contains(germanHint));
    for (const QString& t : german) EXPECT_FALSE(hasCyrillic(t)) << t.toStdString();
}

} // namespace
