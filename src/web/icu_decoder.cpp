#include "web/icu_decoder.hpp"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <array>
#include <climits>
#include <memory>

#include "web/unicode_decoders.hpp"

namespace tavrell_downloader::web {
namespace {

// ICU's own converter names, not aliases: an alias can be ambiguous, and some name tables
// other than the ones browsers use.
const char* icu_converter_name(Encoding encoding) {
  switch (encoding) {
    case Encoding::Ibm866: return "ibm-866_P100-1995";
    case Encoding::Iso8859_2: return "ibm-912_P100-1995";
    case Encoding::Iso8859_3: return "ibm-913_P100-2000";
    case Encoding::Iso8859_4: return "ibm-914_P100-1995";
    case Encoding::Iso8859_5: return "ibm-915_P100-1995";
    case Encoding::Iso8859_6: return "ibm-1089_P100-1995";
    case Encoding::Iso8859_7: return "ibm-9005_X110-2007";
    case Encoding::Iso8859_8:
    case Encoding::Iso8859_8I: return "ibm-5012_P100-1999";
    case Encoding::Iso8859_10: return "iso-8859_10-1998";
    case Encoding::Iso8859_13: return "ibm-921_P100-1995";
    case Encoding::Iso8859_14: return "iso-8859_14-1998";
    case Encoding::Iso8859_15: return "ibm-923_P100-1998";
    case Encoding::Koi8R: return "ibm-878_P100-1996";
    case Encoding::Koi8U: return "ibm-1168_P100-2002";
    case Encoding::Macintosh: return "macos-0_2-10.2";
    case Encoding::Windows874: return "windows-874-2000";
    case Encoding::Windows1250: return "ibm-5346_P100-1998";
    case Encoding::Windows1251: return "ibm-5347_P100-1998";
    case Encoding::Windows1252: return "ibm-5348_P100-1997";
    case Encoding::Windows1253: return "ibm-5349_P100-1998";
    case Encoding::Windows1254: return "ibm-5350_P100-1998";
    case Encoding::Windows1255: return "ibm-9447_P100-2002";
    case Encoding::Windows1256: return "ibm-9448_X100-2005";
    case Encoding::Windows1257: return "ibm-9449_P100-2002";
    case Encoding::Windows1258: return "ibm-5354_P100-1998";
    case Encoding::XMacCyrillic: return "macos-7_3-10.2";
    // Browsers decode GBK with the gb18030 decoder.
    case Encoding::Gbk:
    case Encoding::Gb18030: return "gb18030";
    case Encoding::Big5: return "ibm-1375_P100-2008";  // Big5 with the Hong Kong extensions
    case Encoding::EucJp: return "euc-jp-2007";
    case Encoding::Iso2022Jp: return "ISO_2022,locale=ja,version=0";
    case Encoding::ShiftJis: return "ibm-943_P15A-2003";  // Windows code page 932
    case Encoding::EucKr: return "windows-949-2000";      // Windows code page 949
    default: return nullptr;
  }
}

// ICU's own substitute for some single-byte tables is U+001A; browsers always show U+FFFD.
void substitute_replacement_character(const void*, UConverterToUnicodeArgs* arguments, const char*,
                                      int32_t, UConverterCallbackReason reason, UErrorCode* error) {
  if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR) return;
  *error = U_ZERO_ERROR;
  const UChar replacement = 0xFFFD;
  ucnv_cbToUWriteUChars(arguments, &replacement, 1, 0, error);
}

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter open_converter(const char* name) {
  UErrorCode status = U_ZERO_ERROR;
  Converter converter(ucnv_open(name, &status));
  if (U_FAILURE(status)) return nullptr;
  ucnv_setToUCallBack(converter.get(), substitute_replacement_character, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status)) return nullptr;
  return converter;
}

std::u16string to_utf16(UConverter& converter, std::string_view bytes) {
  std::u16string units;
  std::array<UChar, 8192> buffer;
  const char* source = bytes.data();
  const char* const source_end = bytes.data() + bytes.size();
  UErrorCode status = U_ZERO_ERROR;
  do {
    status = U_ZERO_ERROR;
    UChar* target = buffer.data();
    ucnv_toUnicode(&converter, &target, buffer.data() + buffer.size(), &source, source_end, nullptr,
                   true, &status);
    units.append(buffer.data(), target);
  } while (status == U_BUFFER_OVERFLOW_ERROR);
  if (U_FAILURE(status)) units.push_back(u'\uFFFD');
  return units;
}

}  // namespace

std::string decode_with_icu(Encoding encoding, std::string_view bytes) {
  const char* name = icu_converter_name(encoding);
  const Converter converter = name == nullptr ? nullptr : open_converter(name);
  // Every name above is in ICU's standard data; a build without it reads the page as UTF-8.
  if (!converter) return decode_utf8(bytes);
  return utf16_to_utf8(to_utf16(*converter, bytes));
}

}  // namespace tavrell_downloader::web
