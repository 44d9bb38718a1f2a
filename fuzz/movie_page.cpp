// The movie page. Input: a title, a 0 byte, then a template. Whatever both hold, the page is the
// template with its placeholders filled in one pass: cut at each "$_DocumentTitle", the page is
// the pieces filled on their own, joined by the escaped title; so nothing of the title is taken
// for a placeholder, and the title brings no markup of its own.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "export/ZKScoxpMgr.h"
#include "export/ZKScoxpParam.h"
#include "fuzz/fuzz_support.h"
#include "kernel/text/ZKStringEncoding.h"

namespace {

constexpr std::string_view kTitlePlaceholder = "$_DocumentTitle";

bool IsUTF8(std::string_view text) {
    size_t position = 0;
    char32_t character = 0;
    while (position < text.size()) {
        if (!ZKDecodeUTF8Character(text, &position, &character)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find('\0');
    const std::string_view title = input.substr(0, cut == std::string_view::npos ? 0 : cut);
    const std::string_view pageTemplate =
        cut == std::string_view::npos ? input : input.substr(cut + 1);

    ZKScoxpParam job(nullptr, 1, ZKFilePath("/tmp/x.zono"), {400.0, 300.0},
                     {0.0, 0.0, 1000.0, 100.0}, {0.0, 0.0, 4500.0, 100.0},
                     kZGRulebarStyle_TimeDefault, kZGRulebarStyle_FreqDefault);
    ZKFilePath path("/tmp/x.zono");
    path.SetShortFileName(ZKStringPiece(title.data(), title.size()));
    job.SetExportFilePath(path);
    const ZKFilePath sound("/tmp/sound/sound.mp3");
    const std::string page = ZKScoxpMgr::FillMovieTemplate(pageTemplate, job, sound);

    const std::string escaped = ZKScoxpMgr::EscapeHtmlText(job.ExportTitle());
    Check(IsUTF8(escaped));
    Check(escaped.find_first_of("<>\"'") == std::string::npos);
    for (size_t at = escaped.find('&'); at != std::string::npos; at = escaped.find('&', at + 1)) {
        const std::string_view rest = std::string_view(escaped).substr(at);
        Check(rest.starts_with("&amp;") || rest.starts_with("&lt;") || rest.starts_with("&gt;") ||
              rest.starts_with("&quot;") || rest.starts_with("&#39;"));
    }

    std::string expected;
    size_t from = 0;
    for (;;) {
        const size_t next = pageTemplate.find(kTitlePlaceholder, from);
        const std::string_view piece = pageTemplate.substr(
            from, next == std::string_view::npos ? std::string_view::npos : next - from);
        expected += ZKScoxpMgr::FillMovieTemplate(piece, job, sound);
        if (next == std::string_view::npos) break;
        expected += escaped;
        from = next + kTitlePlaceholder.size();
    }
    Check(page == expected);
    return 0;
}
