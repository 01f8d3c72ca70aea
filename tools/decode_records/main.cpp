// Decodes many short byte strings in one run, for tools/scan_decoders.py: the encoding label
// is the argument; standard input is records of one length byte and that many bytes; each
// record's text goes to standard output as its code points in hex, one line per record.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "text/utf8.hpp"
#include "web/encoding/decode.hpp"
#include "web/encoding/encoding.hpp"

int main(int argc, char** argv) {
  using namespace tavrell_downloader;
  const auto encoding = argc == 2 ? web::encoding::encoding_for_label(argv[1]) : std::nullopt;
  if (!encoding) {
    std::cerr << "usage: decode_records ENCODING-LABEL < records\n";
    return 2;
  }
  const std::string input(std::istreambuf_iterator<char>(std::cin), {});
  std::string output;
  for (std::size_t position = 0; position < input.size();) {
    const auto length = static_cast<unsigned char>(input[position++]);
    const std::string text = web::encoding::decode(*encoding, std::string_view(input).substr(position, length));
    position += length;
    const char* separator = "";
    for (std::size_t at = 0; at < text.size(); separator = " ") {
      char hex[16];
      std::snprintf(hex, sizeof hex, "%s%X", separator, static_cast<unsigned>(text::decode_next(text, at)));
      output += hex;
    }
    output += '\n';
  }
  std::cout << output;
  return 0;
}
