/*
 * Wraps a QSystemTrayIcon and its context menu in a QObject that only turns user choices into
 * signals, leaving it to the connected code what showing, updating, stopping and quitting do. The
 * constructor builds the menu and wires each action, and a click or double-click on the icon, to a
 * signal. SetUnread and UpdateEnded turn update figures into the tooltip and a notification
 * balloon. SetUpdating keeps 更新全部 and 停止更新 opposite, so only one of them can be chosen at a time.
 */
#include "app/TrayIcon.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

#include "engine/UpdateTexts.h"
#include "toolkit/TextCodec.h"

TrayIcon::TrayIcon(const QIcon& icon, QObject* parent) : QObject(parent)
{
    // The menu gets no parent because a QMenu is a widget and this object is not; the destructor
    // deletes it.
    menu_ = new QMenu;
    show_ = menu_->addAction(QStringLiteral("显示"));
    update_ = menu_->addAction(QStringLiteral("更新全部"));
    stop_ = menu_->addAction(QStringLiteral("停止更新"));
    menu_->addSeparator();
    quit_ = menu_->addAction(QStringLiteral("退出"));
    // No update is running at construction, so 停止更新 stays disabled until SetUpdating(true).
    stop_->setEnabled(false);
    connect(show_, &QAction::triggered, this, &TrayIcon::ShowRequested);
    connect(update_, &QAction::triggered, this, &TrayIcon::UpdateRequested);
    connect(stop_, &QAction::triggered, this, &TrayIcon::StopRequested);
    connect(quit_, &QAction::triggered, this, &TrayIcon::QuitRequested);

    icon_ = new QSystemTrayIcon(icon, this);
    icon_->setContextMenu(menu_);
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            emit ShowRequested();
    });
    connect(icon_, &QSystemTrayIcon::messageClicked, this, &TrayIcon::ShowRequested);
    // Gives the tooltip its text for zero unread before any real count arrives.
    SetUnread(0);
}

TrayIcon::~TrayIcon()
{
    delete menu_;
}

bool TrayIcon::Available()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::SetVisible(bool visible)
{
    icon_->setVisible(visible);
}

void TrayIcon::SetUnread(int unread)
{
    icon_->setToolTip(QString::fromStdString(GbToUtf8(UnreadTooltip(unread))));
}

void TrayIcon::UpdateEnded(const UpdateSummary& summary)
{
    const std::string text = NewChaptersText(summary);
    if (text.empty())
        return;
    lastMessage_ = QString::fromStdString(GbToUtf8(text));
    icon_->showMessage(QStringLiteral("Taloran"), lastMessage_, QSystemTrayIcon::Information);
}

void TrayIcon::SetUpdating(bool running)
{
    update_->setEnabled(!running);
    stop_->setEnabled(running);
}

QString TrayIcon::ToolTip() const
{
    return icon_->toolTip();
}
