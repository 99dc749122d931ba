// quillon-cli: the command-line companion of the Quillon program. It reaches
// the unlocker through the same vaultix library and handles records with the
// same record core; see README.md in this folder for the JSON schema.
#include "tools/quillon-cli/cli_log.h"
#include "tools/quillon-cli/commands.h"
#include "tools/quillon-cli/reporter.h"

#include <CLI/CLI.hpp>

#include <climits>
#include <cstring>
#include <string>

namespace {

// A group number: decimal digits only (no sign, no hexadecimal, no blanks),
// at most INT_MAX. Checked on the text, before anything reaches the unlocker.
std::string CheckGroupNumber(std::string& value) {
    // Follows CLI11's validator convention: an empty return accepts the text, and any other string
    // is the refusal message. The message is built once because both failure paths return it.
    const std::string refusal = "组号须为 0 到 2147483647 的十进制整数：" + value;
    // The limit of 10 characters keeps std::stoll below from overflowing, since 9999999999 fits a
    // long long. Leading zeros count toward it, so "0000000005" passes but "00000000005" (11
    // characters) is refused.
    if (value.empty() || value.size() > 10 ||
        value.find_first_not_of("0123456789") != std::string::npos)
        return refusal;
    // Only ten-digit values can exceed the range here: "2147483647" is accepted, while
    // "2147483648" and "9999999999" are refused.
    if (std::stoll(value) > INT_MAX)
        return refusal;
    return std::string();
}

// Replaces the English words of CLI11's help formatter with Chinese ones. Entries such as GROUP,
// FILE and DIR match the type names set with type_name() below, so those names also show in
// Chinese in --help.
void UseChineseLabels(CLI::App& app) {
    auto formatter = app.get_formatter();
    formatter->label("Usage", "用法");
    formatter->label("OPTIONS", "选项");
    formatter->label("SUBCOMMAND", "子命令");
    formatter->label("SUBCOMMANDS", "子命令");
    formatter->label("Positionals", "参数");
    formatter->label("Options", "选项");
    formatter->label("Subcommands", "子命令");
    formatter->label("REQUIRED", "（必需）");
    formatter->label("INT", "整数");
    formatter->label("TEXT", "文本");
    formatter->label("FILE", "文件");
    formatter->label("GROUP", "组号");
    formatter->label("DIR", "目录");
}

// Scans the raw arguments, skipping argv[0], and is used only after parsing failed, when
// options.json may not have been set yet. Only the exact spelling "--json" counts.
bool HasJsonFlag(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--json") == 0)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    // The exit statuses listed here are repeated in each subcommand's footer below, so both texts
    // have to change together.
    CLI::App app{"Quillon 命令行工具：读取、检查、写入和删除解锁器中的电子锁记录。\n"
                 "退出状态：0 成功，1 解锁器故障，2 用法错误，3 输入无效，4 部分写入，\n"
                 "5 未完整读取，6 删除前无法存入历史记录。",
                 "quillon-cli"};
    UseChineseLabels(app);
    // Applies to options added after this call, including those of the subcommands created below,
    // so they share one help section.
    app.option_defaults()->group("选项");
    app.set_help_flag("-h,--help", "显示帮助并退出");
    // Exactly one subcommand is required: none, or two, is a usage error. The dispatch at the end
    // relies on one having been chosen.
    app.require_subcommand(1, 1);
    app.fallthrough(); // the options below are accepted after the subcommand too

    cli::GlobalOptions options;
    // Stays empty without --log-dir, and ChooseCliLog then uses its own default.
    std::optional<std::string> logDir;
    app.add_flag("--json", options.json, "以 JSON 文档输出结果（供脚本使用）");
    app.add_flag("-q,--quiet", options.quiet, "不在标准错误上显示进度");
    app.add_option("--log-dir", logDir, "操作日志 log.txt 所在的目录（默认与程序相同）")
        ->type_name("DIR");
    app.add_option("--archive", options.archive,
                   "历史记录档案（默认为用户数据目录中的 history.sqlite3）")
        ->type_name("FILE");
    app.add_flag("--no-history", options.noHistory,
                 "不把读取、写入和删除的记录存入历史记录（删除前也不保存副本）");

    // The check runs on the option's text before CLI11 converts it to int, so an out-of-range
    // value gets the Chinese refusal instead of a conversion error.
    const CLI::Validator groupNumber(CheckGroupNumber, "", "group number");
    // These variables are shared by several subcommands: records, write and delete-group bind
    // GROUP to `group`, and both delete commands bind --yes to `confirmed`. Only one subcommand is
    // parsed per run, so no variable receives two values.
    int group = 0;
    std::string file;
    std::optional<std::string> exportPath;
    bool existingOnly = false;
    bool confirmed = false;

    CLI::App* ports = app.add_subcommand("ports", "列出 COM0–COM63 对应的设备及其是否存在");
    ports->add_flag("--existing", existingOnly, "只列出存在的设备");
    CLI::App* connect =
        app.add_subcommand("connect", "搜索并连接解锁器，显示串口、电量和版本（同步时钟）");
    CLI::App* syncTime = app.add_subcommand("sync-time", "把解锁器的时钟同步为本机时间");
    CLI::App* wait =
        app.add_subcommand("wait", "等待解锁器接入并应答（供插入设备时运行的脚本使用）");
    // Stays empty without --timeout, and RunWait receives it as it is. NonNegativeNumber refuses
    // negative values during parsing.
    std::optional<double> timeoutSeconds;
    wait->add_option("--timeout", timeoutSeconds, "最多等待的秒数（默认一直等待）")
        ->check(CLI::NonNegativeNumber)
        ->type_name("秒");
    CLI::App* groups = app.add_subcommand("groups", "列出解锁器中的分组");
    CLI::App* recordsCmd = app.add_subcommand("records", "列出一个分组的电子锁记录，可导出到文件");
    recordsCmd->add_option("GROUP", group, "组号")
        ->required()
        ->check(groupNumber)
        ->type_name("GROUP");
    recordsCmd->add_option("--export", exportPath, "导出到文件（与程序的导出文件格式相同）")
        ->type_name("FILE");
    // needs("--export") turns --allow-partial without --export into a usage error.
    bool allowPartial = false;
    recordsCmd
        ->add_flag("--allow-partial", allowPartial,
                   "分组中有无法识别的行时仍导出其余记录（文件中缺少这些行）")
        ->needs("--export");
    CLI::App* check = app.add_subcommand("check", "离线检查授权码导入文件，列出每个无效行");
    check->add_option("FILE", file, "导入文件（代码页 936）")->required()->type_name("FILE");
    CLI::App* write =
        app.add_subcommand("write", "检查导入文件后清空分组，并逐条写入解锁器（需全部有效）");
    write->add_option("GROUP", group, "组号")->required()->check(groupNumber)->type_name("GROUP");
    write->add_option("FILE", file, "导入文件（代码页 936）")->required()->type_name("FILE");
    bool noVerify = false;
    write->add_flag("--no-verify", noVerify, "写入后不读回分组核对");
    CLI::App* deleteGroup =
        app.add_subcommand("delete-group", "删除解锁器中的一个分组及其全部记录");
    deleteGroup->add_option("GROUP", group, "组号")
        ->required()
        ->check(groupNumber)
        ->type_name("GROUP");
    deleteGroup->add_flag("--yes", confirmed, "确认删除（缺少时不向解锁器发送任何命令）");
    bool deleteAnyway = false;
    // One help text serves both delete subcommands, whose --allow-partial flags write to the same
    // variable, deleteAnyway.
    const char* const deleteAnywayText = "存入历史记录的副本中有无法识别的行时仍删除";
    deleteGroup->add_flag("--allow-partial", deleteAnyway, deleteAnywayText);
    CLI::App* deleteAll = app.add_subcommand("delete-all", "删除解锁器中的所有分组和记录");
    deleteAll->add_flag("--yes", confirmed, "确认删除（缺少时不向解锁器发送任何命令）");
    deleteAll->add_flag("--allow-partial", deleteAnyway, deleteAnywayText);

    cli::HistoryOptions history;
    CLI::App* historyCmd = app.add_subcommand(
        "history", "查看程序的历史记录：列出快照、显示或导出一个快照、设置保留期限");
    // Unlike the positional GROUP of the other subcommands, this option is checked with CLI::Range
    // instead of the text check above.
    historyCmd->add_option("--group", history.group, "只列出该分组的快照")
        ->check(CLI::Range(0, INT_MAX))
        ->type_name("GROUP");
    historyCmd
        ->add_option("--barcode", history.barcode, "只列出含有该条码或授权码（任意部分）的快照")
        ->type_name("TEXT");
    historyCmd->add_option("--since", history.since, "只列出此后的快照（YYYY-MM-DD[ HH:MM:SS]）")
        ->type_name("TEXT");
    historyCmd->add_flag("--team", history.team, "在团队档案（所有操作员上传的快照）中查找");
    CLI::Option* show =
        historyCmd
            ->add_option("--show", history.show, "显示一个快照及其记录（团队档案中为其 UUID）")
            ->type_name("ID");
    // The needs() calls form a chain: --allow-invalid needs --export, which needs --show. Each
    // option is therefore refused without the one before it.
    CLI::Option* historyExport =
        historyCmd->add_option("--export", history.exportPath, "把 --show 的快照导出到文件")
            ->needs(show)
            ->type_name("FILE");
    historyCmd
        ->add_flag("--allow-invalid", history.allowInvalid, "快照中有不符合规则的记录时仍导出")
        ->needs(historyExport);
    historyCmd->add_option("--prune-days", history.pruneDays, "保留天数（默认 365），并立即清理")
        ->check(CLI::Range(1, 100000))
        ->type_name("INT");
    historyCmd
        ->add_option("--max-size", history.maxSize,
                     "档案最大字节数，可带 K/M/G（默认 1G），并立即清理")
        ->type_name("TEXT");

    cli::TeamOptions team;
    CLI::App* teamCmd =
        app.add_subcommand("team", "团队档案：所有操作员共享的 PostgreSQL 历史记录");
    // team does nothing by itself; exactly one of configure, init, status, sync or prune must
    // follow it.
    teamCmd->require_subcommand(1, 1);
    teamCmd->add_option("--conninfo", team.conninfo, "这次使用的连接字符串（例如管理员的）")
        ->type_name("CONNINFO");
    CLI::App* teamConfigure = teamCmd->add_subcommand(
        "configure", "设置团队档案的连接字符串（存入程序的设置；\"\" 取消）");
    teamConfigure->add_option("CONNINFO", team.configure, "libpq 连接字符串，不含密码")->required();
    // These nested subcommands have no options. Their callbacks run when the subcommand is given
    // and only raise a flag that RunTeam tests.
    teamCmd->add_subcommand("init", "以管理员身份在服务器上建立或升级团队档案")->callback([&team] {
        team.init = true;
    });
    teamCmd->add_subcommand("status", "连接服务器，报告结构版本和等待上传的快照数")
        ->callback([&team] { team.status = true; });
    teamCmd->add_subcommand("sync", "立即上传等待上传的快照")->callback([&team] {
        team.sync = true;
    });
    CLI::App* teamPrune = teamCmd->add_subcommand("prune", "以管理员身份删除团队档案中的旧快照");
    teamPrune->add_option("--older-than", team.pruneDays, "删除最后一次出现在此天数之前的快照")
        ->required()
        ->check(CLI::Range(1, 100000))
        ->type_name("DAYS");

    // An empty filter returns every top-level subcommand, parsed or not. The nested team
    // subcommands are not visited here, so they get no footer.
    for (CLI::App* sub : app.get_subcommands({})) {
        sub->group("子命令");
        sub->get_help_ptr()->group("选项");
        sub->footer("通用选项 --json、-q/--quiet、--log-dir DIR 可写在子命令之前或之后。\n"
                    "退出状态：0 成功，1 解锁器故障，2 用法错误，3 输入无效，4 部分写入，\n"
                    "5 未完整读取，6 删除前无法存入历史记录。");
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // app.exit prints the requested help and returns CLI11's success code, before any report
        // is built or log chosen.
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // Called without arguments, get_subcommands lists the subcommands parsed so far. The
        // report therefore names the command reached before the error, or no command when the
        // error came first.
        const std::vector<CLI::App*> chosen = app.get_subcommands();
        cli::Reporter report(chosen.empty() ? std::string() : chosen.front()->get_name(),
                             HasJsonFlag(argc, argv));
        report.Data()["usage_error"] = e.what();
        report.Note(e.what());
        // A usage error exits with kExitUsage. With --json it still produces one JSON document
        // carrying the parser's message.
        return report.Finish(cli::kExitUsage, "参数有误，请运行 quillon-cli --help 查看用法");
    }

    // Reached only after a successful parse, so help requests and usage errors finish before the
    // log directory is chosen.
    cli::ChooseCliLog(logDir);
    // Each subcommand pointer converts to true when that subcommand was parsed.
    if (*ports)
        return cli::RunPorts(options, existingOnly);
    if (*connect)
        return cli::RunConnect(options);
    if (*syncTime)
        return cli::RunSyncTime(options);
    if (*wait)
        return cli::RunWait(options, timeoutSeconds);
    if (*groups)
        return cli::RunGroups(options);
    if (*recordsCmd)
        return cli::RunRecords(options, group, exportPath, allowPartial);
    if (*check)
        return cli::RunCheck(options, file);
    if (*write)
        return cli::RunWrite(options, group, file, !noVerify);
    if (*deleteGroup)
        return cli::RunDeleteGroup(options, group, confirmed, deleteAnyway);
    if (*historyCmd)
        return cli::RunHistory(options, history);
    if (*teamCmd)
        return cli::RunTeam(options, team);
    // delete-all is the only subcommand not tested above. Because require_subcommand(1, 1)
    // guarantees that one was chosen, reaching this line means delete-all.
    return cli::RunDeleteAll(options, confirmed, deleteAnyway);
}
