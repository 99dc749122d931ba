/*
 * Wraps one process-wide history::Keeper in free functions for the user interface. Every call that
 * can change the archive's state (Get, Keep, Fail, BeginWrite, EndWrite) ends with TellNews, so
 * that a failure or a recovery of the archive is logged and shown to the operator in the given
 * window. Keep and BeginWrite do nothing while the keeper is not Wanted.
 */
#include "history/history_keeper.h"

#include "ui/prompts/prompts.h"
#include "ui/toolkit/ui_text.h"
#include "history/archive.h"
#include "oplog/oplog.h"
#include "text/cp936.h"

namespace history_keeper {

namespace {

// What the operator has not heard yet of the archive: told now.
void TellNews(wxWindow* parent) {
    history::Keeper& keeper = TheKeeper();
    // The news is taken from the keeper and then reported here; a failure puts the archive's path
    // and the reason in the prompt.
    const history::KeeperNews news = keeper.TakeNews();
    if (news.kind == history::KeeperNews::Kind::Failed) {
        // The log gets code page 936 bytes, while the prompt takes the same UTF-8 text through
        // wxString::FromUTF8.
        WriteLog(1, "%s", text::ToCp936("历史记录档案不可用：" + news.failure).c_str());
        prompts::Tell(ui::Ui("无法使用历史记录档案：") + wxString::FromUTF8(keeper.Path()) + "\n" +
                          wxString::FromUTF8(news.failure) + "\n" +
                          ui::Ui("读取、写入、导入、导出照常进行，但暂不记入历史记录；"
                                 "下次操作时将再次尝试。"),
                      parent);
    } else if (news.kind == history::KeeperNews::Kind::Recovered) {
        WriteLog(1, "%s", text::ToCp936("历史记录档案恢复可用").c_str());
        prompts::Tell(ui::Ui("历史记录档案已恢复可用：") + wxString::FromUTF8(keeper.Path()),
                      parent);
    }
}

} // namespace

history::Keeper& TheKeeper() {
    // A function-local static, so it is built on the first call and shared by every function here.
    static history::Keeper keeper;
    return keeper;
}

void Open(const std::string& path) {
    TheKeeper().Open(path);
}

void Close() {
    TheKeeper().Close();
}

void SetUnlocker(const std::string& port, const std::string& version) {
    TheKeeper().SetUnlocker(port, version);
}

history::KeepOutcome Keep(wxWindow* parent, history::Snapshot snapshot,
                          history::Durability durability) {
    // When unwanted, this returns a default KeepOutcome and tells no news.
    if (!TheKeeper().Wanted())
        return {};
    const history::KeepOutcome outcome = TheKeeper().Keep(snapshot, durability);
    TellNews(parent);
    return outcome;
}

history::Archive* Get(wxWindow* parent) {
    history::Archive* archive = TheKeeper().Get();
    TellNews(parent);
    return archive;
}

void Fail(wxWindow* parent, const std::string& why) {
    TheKeeper().Fail(why);
    TellNews(parent);
}

std::string WhyNothingIsKept() {
    return TheKeeper().WhyNothingIsKept();
}

std::optional<std::int64_t> BeginWrite(wxWindow* parent, const history::WriteNote& note) {
    if (!TheKeeper().Wanted())
        return std::nullopt;
    // A nullopt id is passed on unchanged to EndWrite, which receives it as std::optional.
    const std::optional<std::int64_t> id = TheKeeper().BeginWrite(note);
    TellNews(parent);
    return id;
}

void EndWrite(wxWindow* parent, std::optional<std::int64_t> journalId) {
    TheKeeper().EndWrite(journalId);
    TellNews(parent);
}

void TellUnfinishedWrites(wxWindow* parent) {
    history::Archive* archive = Get(parent);
    // A null archive has already been reported by Get through TellNews.
    if (!archive)
        return;
    std::vector<history::WriteNote> notes;
    try {
        notes = archive->UnfinishedWrites();
    } catch (const std::exception& e) {
        // Fail records the reason in the keeper and shows it at once.
        Fail(parent, e.what());
        return;
    }
    // Each note is shown and then dismissed. If Dismiss throws, the loop stops, and
    // UnfinishedWrites still lists the remaining notes at the next start.
    for (const history::WriteNote& note : notes) {
        wxString text =
            wxString::Format(ui::Ui("上次写入第 %d 组（%d 条记录，开始于 %s）没有完成：程序在写入时"
                                    "中断，解锁器中的该分组可能只有部分记录。"),
                             note.group, note.recordCount,
                             wxString::FromUTF8(history::LocalTimeText(note.startedAt)));
        // The second line names the snapshot to load from the history when a copy from before the
        // write exists.
        text << "\n"
             << (note.snapshotBefore
                     ? wxString::Format(ui::Ui("写入前该分组的副本在历史记录中（快照 "
                                               "#%lld），可从“历史记录”载入后重新写入。"),
                                        static_cast<long long>(*note.snapshotBefore))
                     : ui::Ui("历史记录中没有写入前该分组的副本。"));
        WriteLog(1, "%s",
                 text::ToCp936("上次写入未完成：第 " + std::to_string(note.group) + " 组").c_str());
        prompts::Tell(text, parent);
        try {
            archive->Dismiss(note.id);
        } catch (const std::exception& e) {
            Fail(parent, e.what());
            return;
        }
    }
}

} // namespace history_keeper
