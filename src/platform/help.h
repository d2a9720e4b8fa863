#pragma once
// The program's help: HTML topics compiled into the program (resources/help), shown in one
// help window with a list of contents on the left. Windows open it at the topic of their help
// context number; a number without a topic opens the contents page.

#include <QDialog>
#include <QString>
#include <QUrl>

class QListWidget;
class QTextBrowser;

namespace torgal {

// Opens the help window at the topic of `context`, creating it on first use. The window
// follows the window it is called from (`parent`), so that it is usable next to a modal one.
void showHelp(int context, QWidget* parent = nullptr);

class HelpViewer : public QDialog {
    Q_OBJECT
public:
    // The topic page of a help context; the contents page for a number without a topic.
    static QUrl topicUrl(int context);
    static QUrl contentsUrl();
    // The help window, when it has been created.
    static HelpViewer* instance();

    explicit HelpViewer(QWidget* parent = nullptr);

    void showTopic(int context);
    QTextBrowser* browser() const { return browser_; }
    QListWidget* contents() const { return contents_; }

private:
    void selectInContents(const QUrl& url);

    QTextBrowser* browser_;
    QListWidget* contents_;
};

} // namespace torgal
