/*
 * Builds the pattern test window as its own top-level window that stays above the others.
 */
#include "tools/TForm4.h"

TForm4::TForm4(Prompts& prompts, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), prompts_(prompts)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("字符测试工具"));
    resize(640, 480);
}
