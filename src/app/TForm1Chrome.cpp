// Window chrome: the caption that follows the reading pane, enlarging the reading pane, and the
// commands that open another window.
#include <QSplitter>
#include <QSplitterHandle>
#include <QToolBar>

#include "app/LibraryTree.h"
#include "app/TForm1.h"
#include "rules/TForm3.h"
#include "tools/epub/TForm8.h"
#include "tools/pattern/TForm4.h"
#include "tools/txt/TForm5.h"

void TForm1::WebBrowser1TitleChange(const QString& title)
{
    // For example, a page titled "第一章" gives BaseCaption() followed by "-第一章".
    setWindowTitle(BaseCaption() + QStringLiteral("-") + title);
}

void TForm1::ReadingPaneEnlarged(bool enlarged)
{
    if (enlarged) {
        // The sizes and the toolbar's state are saved before anything is hidden, so that restoring
        // brings back exactly this layout.
        splitterSizes_ = Splitter1->sizes();
        toolbarWasVisible_ = !ToolBar1->isHidden();
        TreeView1->hide();
        // Handle 1 is the one between the tree and the reader.
        Splitter1->handle(1)->hide();
        ToolBar1->hide();
    } else {
        TreeView1->show();
        Splitter1->handle(1)->show();
        // The toolbar returns to its earlier state, so one the user had hidden stays hidden.
        ToolBar1->setVisible(toolbarWasVisible_);
        // The list is empty when nothing was ever enlarged, and setting an empty list would
        // disturb the splitter.
        if (!splitterSizes_.isEmpty())
            Splitter1->setSizes(splitterSizes_);
    }
}

void TForm1::ToolButton4Click()
{
    if (!CurrentBookNode)
        return;
    // The dialog is loaded with the book's record before its modal loop starts.
    windows_.form5->Open(CurrentBookNode->Record);
    windows_.form5->exec();
}

void TForm1::EPUB1Click()
{
    if (!CurrentBookNode)
        return;
    windows_.form8->Open(CurrentBookNode->Record);
    windows_.form8->exec();
}

namespace {
// The tool windows are modeless; show, raise and activate bring one to the front even if it is
// already open.
void ShowToolWindow(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}
}  // namespace

void TForm1::ToolButton6Click()
{
    ShowToolWindow(windows_.form3);
}

void TForm1::ProposeRuleFor(const std::string& address)
{
    ShowToolWindow(windows_.form3);
    // The rule window is shown first, then given the address to propose a rule from.
    windows_.form3->ProposeFor(address);
}

void TForm1::N14Click()
{
    ShowToolWindow(windows_.form4);
}
