#pragma once
// The program's icon in the system tray (where the desktop has one): the unread chapters of
// the library in its tooltip, a menu (显示, 更新全部, 停止更新, 退出), and a notification when
// an update brought new chapters.
#include <QObject>
#include <QString>

#include "engine/UpdateErrors.h"

class QAction;
class QIcon;
class QMenu;
class QSystemTrayIcon;

class TrayIcon : public QObject {
    Q_OBJECT
public:
    TrayIcon(const QIcon& icon, QObject* parent = nullptr);
    ~TrayIcon() override;

    // Whether the desktop shows tray icons at all.
    static bool Available();
    void SetVisible(bool visible);

    void SetUnread(int unread);
    // Tells of the new chapters of an ended update; nothing when it brought none.
    void UpdateEnded(const UpdateSummary& summary);
    void SetUpdating(bool running);

    QString ToolTip() const;
    // The text of the last notification shown ("" none yet).
    QString LastMessage() const { return lastMessage_; }
    QMenu* Menu() const { return menu_; }
    QAction* ShowAction() const { return show_; }
    QAction* UpdateAction() const { return update_; }
    QAction* StopAction() const { return stop_; }
    QAction* QuitAction() const { return quit_; }

signals:
    void ShowRequested();
    void UpdateRequested();
    void StopRequested();
    void QuitRequested();

private:
    QSystemTrayIcon* icon_ = nullptr;
    QMenu* menu_ = nullptr;
    QAction* show_ = nullptr;
    QAction* update_ = nullptr;
    QAction* stop_ = nullptr;
    QAction* quit_ = nullptr;
    QString lastMessage_;
};
