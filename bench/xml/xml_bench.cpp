// The XML engine on settings-sized and large documents.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "xml/xml_config.h"
#include "xml/xml_document.h"
#include "xml/xml_text_file.h"

namespace {

std::filesystem::path UniqueDir(const std::string& tag) {
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    return std::filesystem::temp_directory_path() / (tag + std::to_string(stamp));
}

std::string BigDocument(std::size_t bytes) {
    std::string text = "<?xml version='1.0' encoding='GB2312'?>\r\n<Info>\r\n";
    for (int i = 0; text.size() < bytes; ++i)
        text += "<item id=\"" + std::to_string(i) + "\" name='k" + std::to_string(i) + "'>value " +
                std::to_string(i) + " &amp; \xD6\xD0</item>\r\n";
    return text + "</Info>\r\n";
}

void BM_Parse1MB(benchmark::State& state) {
    const std::string text = BigDocument(1 << 20);
    for (auto _ : state) {
        CXmlDocument doc;
        benchmark::DoNotOptimize(doc.SetDoc(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Parse1MB)->Unit(benchmark::kMillisecond);

// Damaged files: deep nesting without end tags, and stray end tags.
void BM_ParseUnclosedNesting(benchmark::State& state) {
    std::string text;
    for (int i = 0; i < 100000; ++i) text += "<a><p/>";
    for (int i = 0; i < 100000; ++i) text += "</b>";
    for (auto _ : state) {
        CXmlDocument doc;
        benchmark::DoNotOptimize(doc.SetDoc(text));
    }
}
BENCHMARK(BM_ParseUnclosedNesting)->Unit(benchmark::kMillisecond);

void BM_AddElement1000(benchmark::State& state) {
    for (auto _ : state) {
        CXmlDocument doc;
        doc.SetDoc(std::string("<Info>\r\n</Info>\r\n"));
        doc.FindElement("Info");
        doc.EnterElement();
        for (int i = 0; i < 1000; ++i) doc.AddElement("key", i);
        benchmark::DoNotOptimize(doc.GetDoc().size());
    }
}
BENCHMARK(BM_AddElement1000)->Unit(benchmark::kMillisecond);

void BM_LoadSaveGbk1MB(benchmark::State& state) {
    const auto dir = UniqueDir("xml_bench_");
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "big.xml").string();
    {
        std::string text = BigDocument(1 << 20);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    for (auto _ : state) {
        CXmlDocument doc;
        doc.Load(path);
        doc.Save(path);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadSaveGbk1MB)->Unit(benchmark::kMillisecond);

void BM_SettingsGetValue(benchmark::State& state) {
    const auto dir = UniqueDir("xml_bench_cfg_");
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "config.xml").string();
    std::string text = "<Info>\r\n";
    for (int i = 0; i < 60; ++i)
        text += "<KEY" + std::to_string(i) + ">" + std::to_string(i) + "</KEY" + std::to_string(i) + ">\r\n";
    text += "</Info>\r\n";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    for (auto _ : state) {
        CXmlConfig cfg;
        char buf[20] = {};
        benchmark::DoNotOptimize(cfg.GetValue(path.c_str(), "Info", "KEY59", buf));
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SettingsGetValue)->Unit(benchmark::kMicrosecond);

}  // namespace
