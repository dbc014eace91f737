#include "rules/TForm3.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include "db/DbQuery.h"
#include "db/Statements.h"
#include "net/SiteOptions.h"
#include "rules/LineBreaks.h"
#include "rules/RuleExchange.h"
#include "rules/RuleList.h"
#include "rules/RuleTrial.h"
#include "rules/UiRuleGrid.h"
#include "rules/UiRuleListModel.h"
#include "toolkit/ErrorReport.h"
#include "toolkit/HandlerGuard.h"
#include "toolkit/MyFunction.h"
#include "toolkit/Prompts.h"
#include "toolkit/TextCodec.h"

namespace {

QString WidgetText(QWidget* widget)
{
    if (auto* line = qobject_cast<QLineEdit*>(widget))
        return line->text();
    return static_cast<QPlainTextEdit*>(widget)->toPlainText();
}

std::string TrimmedBlanks(const std::string& text)
{
    const char* const blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

TForm3::TForm3(DbConnection& connection, DbQuery& query, Prompts& prompts, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
    , connection_(connection)
    , query_(query)
    , prompts_(prompts)
    , rules_(connection, "webinfo", "cid")
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("规则设置"));
    resize(1080, 640);
    BuildControls();
    ConnectHandlers();
    ReportErrors(prompts_, [this] { FormCreate(); });
}

TForm3::~TForm3()
{
    trial_.reset();  // cancels a trial still running and waits for its thread
    // The list reads the rule data set, a member that goes before the child widgets do.
    Edit2->removeEventFilter(this);
    delete cxGrid1;
}

void TForm3::ConnectHandlers()
{
    const auto on = [this](auto* sender, auto signal, auto handler) {
        ConnectGuarded(prompts_, sender, signal, this, handler);
    };
    on(cxGrid1, &RuleGrid::RowChosen, [this](int listRow) { cxGrid1DBTableView1CellClick(listRow); });
    on(cxGrid1, &RuleGrid::DeleteKeyPressed, [this] { cxGrid1DeleteKey(); });
    on(Button1, &QPushButton::clicked, [this] { Button1Click(); });
    on(Button4, &QPushButton::clicked, [this] { Button4Click(); });
    on(Button5, &QPushButton::clicked, [this] { Button5Click(); });
    on(Button2, &QPushButton::clicked, [this] { Button2Click(); });
    on(Button3, &QPushButton::clicked, [this] { Button3Click(); });
    on(Button6, &QPushButton::clicked, [this] { Button6Click(); });
    on(Button7, &QPushButton::clicked, [this] { Button7Click(); });
    on(Button8, &QPushButton::clicked, [this] { Button8Click(); });

    // Whenever the current rule changes or the rules are read anew, the fields show it.
    const auto follow = [this] {
        ShowCurrentRule();
        FollowCurrentRule();
    };
    on(&rules_, &DbDataSet::RowsReset, follow);
    on(&rules_, &DbDataSet::CurrentRowChanged, follow);
    on(&rules_, &DbDataSet::RowChanged, follow);
    Edit2->installEventFilter(this);
}

void TForm3::FormCreate()
{
    for (Field& field : fields_)
        SetField(field, {});
    OpenRuleList(rules_, query_);
    ShowCurrentRule();
    FollowCurrentRule();
}

// Fields.

void TForm3::SetField(Field& field, const std::string& value)
{
    field.shownValue = value;
    if (auto* line = qobject_cast<QLineEdit*>(field.widget))
        line->setText(GbToQString(value));
    else
        static_cast<QPlainTextEdit*>(field.widget)->setPlainText(GbToQString(value));
    field.shownText = WidgetText(field.widget);
}

std::string TForm3::FieldValue(const Field& field) const
{
    const QString text = WidgetText(field.widget);
    if (text == field.shownText)
        return field.shownValue;
    std::string value = QStringToGb(text);
    if (qobject_cast<QPlainTextEdit*>(field.widget))
        value = WithLineBreaksOf(value, field.shownValue);
    return value;
}

void TForm3::ShowCurrentRule()
{
    const bool showsRule = !EnteringNewRule() && rules_.Active() && rules_.RecNo() >= 0;
    for (Field& field : fields_) {
        const bool known = showsRule && rules_.FieldIndex(field.column) >= 0;
        SetField(field, known ? rules_.AsString(field.column) : std::string());
    }
    ShowSiteOptions(HostField().shownValue);
}

void TForm3::FollowCurrentRule()
{
    if (EnteringNewRule())
        cxGrid1->ShowRow(RuleListModel::kNewItemRow);
    else
        cxGrid1->ShowRow(rules_.RecNo() >= 0 ? RuleListModel::ListRowOf(rules_.RecNo()) : -1);
}

void TForm3::DiscardNewRule()
{
    if (EnteringNewRule()) {
        rules_.Cancel();
        ShowCurrentRule();
        FollowCurrentRule();
    }
    Button5->hide();
}

// Handlers.

void TForm3::cxGrid1DBTableView1CellClick(int listRow)
{
    if (listRow == RuleListModel::kNewItemRow) {
        if (!EnteringNewRule()) {
            rules_.Insert();
            ShowCurrentRule();
            Button5->show();
        }
        FollowCurrentRule();
        Edit1->setFocus(Qt::OtherFocusReason);
        return;
    }
    const int rule = RuleListModel::RuleAt(listRow);
    if (rule < 0 || rule >= rules_.RecordCount())
        return;
    // Choosing a rule puts away a new rule nobody confirmed.
    const bool wasEntering = EnteringNewRule();
    if (wasEntering) {
        rules_.Cancel();
        Button5->hide();
    }
    const int before = rules_.RecNo();
    rules_.SetRecNo(rule);  // the fields follow when the row moves
    if (wasEntering && rules_.RecNo() == before) {
        ShowCurrentRule();
        FollowCurrentRule();
    }
}

void TForm3::cxGrid1DeleteKey()
{
    const int rule = RuleListModel::RuleAt(cxGrid1->FocusedRow());
    if (EnteringNewRule() || rule < 0 || rule >= rules_.RecordCount())
        return;
    rules_.SetRecNo(rule);
    if (!prompts_.AskYesNo(Utf8ToGb("确认删除此规则吗?")))
        return;
    const std::string host = HostField().shownValue;
    rules_.Delete();
    if (!host.empty())
        SiteOptionsFile::InAppDir().Erase(host);
}

void TForm3::Edit2Exit()
{
    // A pasted page address becomes the site's host name, the key the engine looks rules up by.
    const std::string text = QStringToGb(Edit2->text());
    const std::string host = UrlHost(TrimmedBlanks(text));
    if (host != text)
        Edit2->setText(GbToQString(host));
}

void TForm3::Button2Click()
{
    // An address put in without leaving the field (pasted, then "确定" pressed by a key or an
    // assistive tool) must not be stored whole.
    Edit2Exit();
    const bool adding = EnteringNewRule();
    const std::string previousHost = adding ? std::string() : HostField().shownValue;
    // Taken now: the stored rule is shown again, site options and all, once it is written.
    const SiteOptions siteOptions = SiteOptionsInFields();
    if (adding) {
        OpenSql(query_, Sql::SelectRuleIdByHost(FieldValue(HostField())));
        if (query_.RecordCount() > 0) {
            DiscardNewRule();
            prompts_.Inform(Utf8ToGb("已经有此地址的规则"));
            return;
        }
    } else if (rules_.RecNo() < 0) {
        rules_.Insert();  // no rule yet: the fields become the first one
    } else {
        rules_.Edit();
    }
    try {
        for (const Field& field : fields_)
            rules_.SetField(field.column, FieldValue(field));
        rules_.Post();
    } catch (...) {
        // Nothing was written; the fields keep what was typed, and a new rule is still entered.
        rules_.Cancel();
        if (adding)
            rules_.Insert();
        throw;
    }
    Button5->hide();
    // Beside the rule, never in it: the rule exchange file's columns stay as other installations
    // read them.
    const std::string host = FieldValue(HostField());
    const bool siteOptionsSaved = SaveSiteOptions(previousHost, host, siteOptions);
    ShowSiteOptions(host);
    if (!siteOptionsSaved) {
        prompts_.Inform(
            Utf8ToGb("规则已保存，但站点选项无法保存 (请检查用户代理和附加请求头，每行应为“名称: 值”)"));
        return;
    }
    prompts_.Inform(Utf8ToGb("操作完成"));
}

void TForm3::Button5Click()
{
    DiscardNewRule();
}

void TForm3::Button3Click()
{
    close();
}

void TForm3::Button1Click()
{
    DiscardNewRule();
    if (ExportRuleFile(prompts_, connection_))
        prompts_.Inform(Utf8ToGb("完成导出"));
}

void TForm3::Button4Click()
{
    DiscardNewRule();
    if (!ImportRuleFile(prompts_, connection_))
        return;
    rules_.Close();
    rules_.Open(Sql::SelectRulesInListOrder());
    prompts_.Inform(Utf8ToGb("完成导入"));
}

// Window events.

void TForm3::closeEvent(QCloseEvent* event)
{
    // Closing is never refused: a new rule is put away, and edits nobody confirmed are gone, so
    // the window shows the stored rule when it opens again.
    ReportErrors(prompts_, [this] {
        StopTrial();
        DiscardNewRule();
        ShowCurrentRule();
    });
    event->accept();
}

void TForm3::showEvent(QShowEvent* event)
{
    ReportErrors(prompts_, [this] {
        if (centred_)
            return;
        centred_ = true;
        if (QScreen* shown = screen())
            move(shown->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    });
    QWidget::showEvent(event);
}

bool TForm3::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit2 && event->type() == QEvent::FocusOut) {
        // Leaving the field, not the window.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            ReportErrors(prompts_, [this] { Edit2Exit(); });
    }
    return QWidget::eventFilter(watched, event);
}
