// Decoding a 1 MB page in a legacy encoding to UTF-8: the program's own decoders beside
// ICU's converters (still linked for IDNA), which did this job before.
#include <benchmark/benchmark.h>
#include <unicode/ucnv.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "web/encoding/decode.hpp"

namespace {

using namespace tavrell_downloader::web::encoding;

constexpr std::size_t page_size = 1 << 20;

// A page in which markup and text alternate, text characters being written by `character`
// from a pseudo-random number: the decoders' work depends on how the two mix.
template <typename WriteCharacter>
std::string page(WriteCharacter character) {
  std::string html;
  std::uint32_t random = 12345;
  while (html.size() < page_size) {
    html += "<div class=\"order-value float-right\"><a href=\"/konto_tracking.htm?page=2\">";
    for (int i = 0; i < 40; ++i) {
      random = random * 1103515245 + 12345;
      character(html, random >> 8);
    }
    html += "</a></div>\n";
  }
  return html;
}

// German text: letters, spaces and now and then an umlaut or the euro sign.
std::string windows_1252_page() {
  return page([](std::string& html, std::uint32_t random) {
    static constexpr char special[] = {'\xE4', '\xF6', '\xFC', '\xDF', '\x80', '\xC4'};
    html += random % 8 == 0 ? special[random / 8 % sizeof special] : random % 6 == 0 ? ' ' : static_cast<char>('a' + random % 26);
  });
}

// Kanji from the first JIS X 0208 level, two bytes each.
std::string shift_jis_page() {
  return page([](std::string& html, std::uint32_t random) {
    html += static_cast<char>(0x89 + random % 7);
    html += static_cast<char>(0x40 + (random >> 4) % 0x3F);
  });
}

// GB2312 hanzi in two bytes, and one in sixteen characters outside them, in four bytes.
std::string gb18030_page() {
  return page([](std::string& html, std::uint32_t random) {
    if (random % 16 == 0) {
      html += "\x81\x30";
      html += static_cast<char>(0x81 + (random >> 4) % 0x7E);
      html += static_cast<char>(0x30 + (random >> 12) % 10);
    } else {
      html += static_cast<char>(0xB0 + random % 0x28);
      html += static_cast<char>(0xA1 + (random >> 6) % 0x5E);
    }
  });
}

std::string utf8_page() {
  return page([](std::string& html, std::uint32_t random) {
    html += random % 8 == 0 ? "\u00E4" : random % 11 == 0 ? "\u65E5" : std::string(1, static_cast<char>('a' + random % 26));
  });
}

std::string page_in(Encoding encoding) {
  switch (encoding) {
    case Encoding::Windows1252: return windows_1252_page();
    case Encoding::ShiftJis: return shift_jis_page();
    case Encoding::Gb18030: return gb18030_page();
    default: return utf8_page();
  }
}

void BM_OwnDecoder(benchmark::State& state, Encoding encoding) {
  const std::string bytes = page_in(encoding);
  for (auto _ : state) benchmark::DoNotOptimize(decode(encoding, bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};

// ICU's converter straight to UTF-8, its own pivot buffer in between.
void BM_IcuConverter(benchmark::State& state, Encoding encoding, const char* converter_name) {
  const std::string bytes = page_in(encoding);
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<UConverter, ConverterCloser> source(ucnv_open(converter_name, &status));
  const std::unique_ptr<UConverter, ConverterCloser> target(ucnv_open("UTF-8", &status));
  if (U_FAILURE(status)) return state.SkipWithError("ICU has no such converter");
  std::string out(bytes.size() * 3, '\0');
  for (auto _ : state) {
    char* out_position = out.data();
    const char* in_position = bytes.data();
    status = U_ZERO_ERROR;
    ucnv_convertEx(target.get(), source.get(), &out_position, out.data() + out.size(), &in_position,
                   bytes.data() + bytes.size(), nullptr, nullptr, nullptr, nullptr, true, true, &status);
    benchmark::DoNotOptimize(out_position);
    // Like the decoder, each run hands back a string of its own.
    benchmark::DoNotOptimize(std::string(out.data(), out_position));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

BENCHMARK_CAPTURE(BM_OwnDecoder, windows_1252, Encoding::Windows1252);
BENCHMARK_CAPTURE(BM_IcuConverter, windows_1252, Encoding::Windows1252, "ibm-5348_P100-1997");
BENCHMARK_CAPTURE(BM_OwnDecoder, shift_jis, Encoding::ShiftJis);
BENCHMARK_CAPTURE(BM_IcuConverter, shift_jis, Encoding::ShiftJis, "ibm-943_P15A-2003");
BENCHMARK_CAPTURE(BM_OwnDecoder, gb18030, Encoding::Gb18030);
BENCHMARK_CAPTURE(BM_IcuConverter, gb18030, Encoding::Gb18030, "gb18030");
BENCHMARK_CAPTURE(BM_OwnDecoder, utf_8, Encoding::Utf8);

}  // namespace
