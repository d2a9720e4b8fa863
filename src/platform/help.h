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

// The help contexts of the program's windows, one topic page each (a page may serve several).
namespace helpctx {
inline constexpr int Sheet = 0;             // main window, F1 "С&правка по Торгалю..."
inline constexpr int Cash = 5;              // cash window and the add-debt dialog
inline constexpr int Waybill = 6;           // incoming and outgoing waybills
inline constexpr int Catalogue = 7;         // catalogue editor and product chooser
inline constexpr int Bases = 8;             // information-base chooser and registration
inline constexpr int Import = 9;            // catalogue import
inline constexpr int PriceList = 10;        // price-list composition
inline constexpr int Archive = 11;          // day archive
inline constexpr int Preview = 12;          // preview, printing, report files, PDF
inline constexpr int PrintParams = 13;      // print parameters dialog
inline constexpr int PriceTags = 14;        // price-tag options
inline constexpr int PriceListOptions = 15; // price-list options
inline constexpr int Journal = 16;          // event journal and its options
inline constexpr int Parameters = 17;       // parameters and password
inline constexpr int Find = 18;             // finding a product
inline constexpr int Colours = 19;          // cell colours
} // namespace helpctx

// Every context above.
inline constexpr int kHelpContexts[] = {
    helpctx::Sheet,   helpctx::Cash,        helpctx::Waybill,   helpctx::Catalogue,
    helpctx::Bases,   helpctx::Import,      helpctx::PriceList, helpctx::Archive,
    helpctx::Preview, helpctx::PrintParams, helpctx::PriceTags, helpctx::PriceListOptions,
    helpctx::Journal, helpctx::Parameters,  helpctx::Find,      helpctx::Colours};

// Opens the help window at the topic of `context`, creating it on first use. The window
// follows the window it is called from (`parent`), so that it is usable next to a modal one.
void showHelp(int context, QWidget* parent = nullptr);

// Gives `window` the key F1 (and any "Помощь" button passed) that open the help at `context`.
void installHelpKey(QWidget* window, int context);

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
