// Opening a study shared as a link: the link input box and the download, owned by the main window.

#include "app/main_window.h"
#include "app/text_table.h"
#include "net/ui/input_box.h"
#include "net/ui/load_from_url.h"
#include "ui/theme.h"

namespace vel {

void MainWindow::openLink() {
    QString link;
    if (!inputBox(this, uiText("mLink"), uiText("linkHint"), link, kLinkInputCapacity,
                  themeColours(currentTheme())) ||
        link.isEmpty())
        return;
    loadLink(link.toStdString());
}

void MainWindow::loadLink(const std::string& link) {
    LinkHost host;
    host.colours = themeColours(currentTheme());
    host.statusText = [this] { return status_.message; };
    host.setStatus = [this](const QString& text) { setStatusMessage(text); };
    host.setProgress = [this](int percent) { setProgress(percent); };
    host.load = [this](const std::filesystem::path& path) { loadPaths({path}); };
    loadFromUrl(this, link, host);
}

} // namespace vel
