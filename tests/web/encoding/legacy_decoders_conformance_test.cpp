// Every pointer of every index file of the Encoding Standard, written as bytes the way the
// standard's encoders write it, must decode to the index's code point.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "text/utf8.hpp"
#include "web/encoding/decode.hpp"
#include "web/encoding/encoding.hpp"

namespace tavrell_downloader::web::encoding {
namespace {

const std::filesystem::path index_folder =
    std::filesystem::path(TAVRELL_SHARED_DIR) / "conformance" / "whatwg-encoding";

using Index = std::map<std::size_t, char32_t>;

// Lines are "pointer<TAB>code point<TAB>comment"; "#" starts a comment line.
Index read_index(const std::filesystem::path& file) {
  Index index;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line.starts_with('#')) continue;
    const std::size_t tab = line.find('\t');
    index[std::stoul(line.substr(0, tab))] = static_cast<char32_t>(std::stoul(line.substr(tab + 1), nullptr, 16));
  }
  return index;
}

std::string utf8(char32_t code_point) {
  std::string out;
  text::append_utf8(out, code_point);
  return out;
}

std::string bytes(std::initializer_list<std::size_t> values) {
  std::string out;
  for (const std::size_t value : values) out += static_cast<char>(value);
  return out;
}

// The bytes of a pointer in a two-byte encoding whose trail bytes skip a gap: trail values
// below `gap_at` start at `low_offset`, the others at `high_offset`.
std::string two_bytes(std::size_t pointer, std::size_t lead_offset, std::size_t row_length, std::size_t gap_at,
                      std::size_t low_offset, std::size_t high_offset) {
  const std::size_t trail = pointer % row_length;
  return bytes({pointer / row_length + lead_offset, trail + (trail < gap_at ? low_offset : high_offset)});
}

std::string gb18030_two_bytes(std::size_t pointer) { return two_bytes(pointer, 0x81, 190, 0x3F, 0x40, 0x41); }

std::string gb18030_four_bytes(std::size_t pointer) {
  return bytes({pointer / 12600 + 0x81, pointer % 12600 / 1260 + 0x30, pointer % 1260 / 10 + 0x81, pointer % 10 + 0x30});
}

std::string big5_bytes(std::size_t pointer) { return two_bytes(pointer, 0x81, 157, 0x3F, 0x40, 0x62); }

// EUC-JP's and ISO-2022-JP's rows of 94, which reach only the first 94 rows of JIS X 0208.
std::optional<std::string> row_of_94_bytes(std::size_t pointer, std::size_t offset) {
  if (pointer >= 94 * 94) return std::nullopt;
  return bytes({pointer / 94 + offset, pointer % 94 + offset});
}

std::string shift_jis_bytes(std::size_t pointer) {
  const std::size_t lead = pointer / 188;
  const std::size_t trail = pointer % 188;
  return bytes({lead + (lead < 0x1F ? 0x81 : 0xC1), trail + (trail < 0x3F ? 0x40 : 0x41)});
}

// How one encoding writes the pointers of one index, or nothing for a pointer it cannot write.
struct Writer {
  Encoding encoding;
  std::function<std::optional<std::string>(std::size_t pointer)> bytes_of;
};

std::map<std::string, std::vector<Writer>> writers_by_index() {
  std::map<std::string, std::vector<Writer>> writers;
  writers["gb18030"] = {{Encoding::Gb18030, gb18030_two_bytes}, {Encoding::Gbk, gb18030_two_bytes}};
  writers["gb18030-ranges"] = {{Encoding::Gb18030, gb18030_four_bytes}, {Encoding::Gbk, gb18030_four_bytes}};
  writers["big5"] = {{Encoding::Big5, big5_bytes}};
  writers["jis0208"] = {
      {Encoding::EucJp, [](std::size_t pointer) { return row_of_94_bytes(pointer, 0xA1); }},
      {Encoding::Iso2022Jp,
       [](std::size_t pointer) -> std::optional<std::string> {
         const auto pair = row_of_94_bytes(pointer, 0x21);
         if (!pair) return std::nullopt;
         return "\x1B$B" + *pair;
       }},
      {Encoding::ShiftJis, shift_jis_bytes},
  };
  writers["jis0212"] = {{Encoding::EucJp, [](std::size_t pointer) -> std::optional<std::string> {
                           const auto pair = row_of_94_bytes(pointer, 0xA1);
                           if (!pair) return std::nullopt;
                           return "\x8F" + *pair;
                         }}};
  writers["euc-kr"] = {{Encoding::EucKr, [](std::size_t pointer) { return bytes({pointer / 190 + 0x81, pointer % 190 + 0x41}); }}};
  return writers;
}

class LegacyDecodersConformance : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::is_directory(index_folder)) {
      GTEST_SKIP() << "The Encoding Standard's index files " << index_folder << " are not available.";
    }
    for (const auto& entry : std::filesystem::directory_iterator(index_folder)) {
      const std::string file = entry.path().filename().string();
      if (file.starts_with("index-") && file.ends_with(".txt")) {
        index_names_.insert(file.substr(6, file.size() - 10));
      }
    }
  }

  Index index(const std::string& name) const { return read_index(index_folder / ("index-" + name + ".txt")); }

  std::set<std::string> index_names_;
};

// The single-byte indexes are named like their encodings; a byte the index leaves out is an error.
TEST_F(LegacyDecodersConformance, EverySingleByteIndexEntry) {
  const auto multi_byte = writers_by_index();
  for (const std::string& name : index_names_) {
    const auto encoding = encoding_for_label(name);
    if (!encoding || multi_byte.contains(name)) continue;
    std::vector<Encoding> encodings = {*encoding};
    if (*encoding == Encoding::Iso8859_8) encodings.push_back(Encoding::Iso8859_8I);
    const Index entries = index(name);
    for (const Encoding each : encodings) {
      for (std::size_t pointer = 0; pointer < 128; ++pointer) {
        const auto found = entries.find(pointer);
        const std::string expected = utf8(found == entries.end() ? text::replacement_character : found->second);
        EXPECT_EQ(decode(each, bytes({0x80 + pointer})), expected) << name << " pointer " << pointer;
      }
    }
  }
}

TEST_F(LegacyDecodersConformance, EveryMultiByteIndexEntry) {
  const auto writers = writers_by_index();
  for (const auto& [name, index_writers] : writers) {
    ASSERT_TRUE(index_names_.contains(name)) << name;
    for (const auto& [pointer, code_point] : index(name)) {
      for (const Writer& writer : index_writers) {
        const auto written = writer.bytes_of(pointer);
        if (!written) continue;
        EXPECT_EQ(decode(writer.encoding, *written), utf8(code_point))
            << name << " pointer " << pointer << " in " << encoding_name(writer.encoding);
      }
    }
  }
}

// Inside a four-byte range, code points count up from the range's first one.
TEST_F(LegacyDecodersConformance, EveryGb18030RangeEnd) {
  const Index ranges = index("gb18030-ranges");
  for (auto range = ranges.begin(); std::next(range) != ranges.end(); ++range) {
    const auto next = std::next(range);
    if (next->first > 39420) continue;  // the last range ends where the Basic Multilingual Plane does
    const std::size_t last_pointer = next->first - 1;
    const char32_t expected = range->second + (last_pointer - range->first);
    EXPECT_EQ(decode(Encoding::Gb18030, gb18030_four_bytes(last_pointer)), utf8(expected)) << last_pointer;
  }
}

// The ISO-2022-JP katakana index serves only the encoder (half-width to full-width katakana).
TEST_F(LegacyDecodersConformance, EveryIndexFileIsChecked) {
  const auto writers = writers_by_index();
  for (const std::string& name : index_names_) {
    const bool single_byte = encoding_for_label(name).has_value() && !writers.contains(name);
    EXPECT_TRUE(single_byte || writers.contains(name) || name == "iso-2022-jp-katakana") << name;
  }
}

}  // namespace
}  // namespace tavrell_downloader::web::encoding
