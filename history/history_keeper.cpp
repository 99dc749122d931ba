#include "history/history_keeper.h"

#include "app/prompts.h"
#include "history/archive.h"
#include "history/archive_path.h"
#include "history/operator_and_computer.h"
#include "oplog/oplog.h"
#include "text/cp936.h"

#include <ctime>
#include <memory>

namespace {

struct Keeper {
    std::string path;
    std::unique_ptr<history::Archive> archive;
    std::string failure; // why the archive cannot be used; empty while it works
    bool told = false;
    std::string port;
    std::string version;
    std::string operatorName; // who and where, noted on every snapshot
    std::string computer;
};

Keeper& TheKeeper() {
    static Keeper keeper;
    return keeper;
}

void TellOnce(wxWindow* parent) {
    Keeper& k = TheKeeper();
    if (k.told || k.failure.empty())
        return;
    k.told = true;
    WriteLog(1, "%s", text::ToCp936("历史记录档案不可用：" + k.failure).c_str());
    prompts::Tell(wxString::FromUTF8("无法使用历史记录档案：") + wxString::FromUTF8(k.path) + "\n" +
                      wxString::FromUTF8(k.failure) + "\n" +
                      wxString::FromUTF8("读取、写入、导入、导出照常进行，但不再记入历史记录。"),
                  parent);
}

} // namespace

namespace history_keeper {

void Open(const std::string& path) {
    Keeper& k = TheKeeper();
    k = Keeper{};
    k.path = path.empty() ? history::DefaultArchivePath() : path;
    k.operatorName = history::CurrentOperator();
    k.computer = history::CurrentComputer();
    if (k.path.empty()) {
        k.failure = "没有用户数据目录";
        return;
    }
    try {
        k.archive = std::make_unique<history::Archive>(k.path);
        k.archive->Prune(std::time(nullptr));
    } catch (const std::exception& e) {
        k.archive.reset();
        k.failure = e.what();
    }
}

void Close() {
    TheKeeper() = Keeper{};
}

void SetUnlocker(const std::string& port, const std::string& version) {
    TheKeeper().port = port;
    TheKeeper().version = version;
}

history::Archive* Get(wxWindow* parent) {
    Keeper& k = TheKeeper();
    if (!k.archive) {
        if (k.failure.empty() && k.path.empty())
            return nullptr; // never opened (a test without an archive)
        TellOnce(parent);
    }
    return k.archive.get();
}

void Fail(wxWindow* parent, const std::string& why) {
    Keeper& k = TheKeeper();
    k.archive.reset();
    k.failure = why;
    TellOnce(parent);
}

bool Keep(wxWindow* parent, history::Snapshot snapshot) {
    history::Archive* archive = Get(parent);
    if (!archive)
        return false;
    Keeper& k = TheKeeper();
    snapshot.takenAt = std::time(nullptr);
    snapshot.port = k.port;
    snapshot.version = k.version;
    snapshot.operatorName = k.operatorName;
    snapshot.computer = k.computer;
    try {
        return archive->Add(snapshot);
    } catch (const std::exception& e) {
        Fail(parent, e.what());
        return false;
    }
}

} // namespace history_keeper
