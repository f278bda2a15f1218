// Encoding names of markup texts and the Windows code pages they stand for.
#include "charset_table.h"

namespace xml {

// Takes a markup text's encoding name to something iconv can open, in two steps joined by a
// Windows code page number. kCharsets pairs names with numbers, many names to one number, and
// IconvName turns a number into iconv's own name for it: "gb2312" and "gbk" both give 936, which
// gives "CP936". The names are all in lower case and the rows run by ascending code page, not by
// name, so a search has to fold case first and cannot bisect on the name. Both parts are constant
// and keep no state, so they need no setup or order of calls.
const CharsetRow kCharsets[] = {
    {"ebcdic-cp-us", 37}, {"x-ebcdic-arabic", 420}, {"437", 437}, {"ibm437", 437}, {"cspc8", 437},
    {"cp437", 437}, {"codepage437", 437}, {"asmo-708", 708}, {"dos-720", 720}, {"ibm737", 737},
    {"ibm775", 775}, {"cp500", 775}, {"ibm850", 850}, {"ibm852", 852}, {"cp852", 852}, {"ibm857", 857},
    {"ibm861", 861}, {"dos-862", 862}, {"ibm866", 866}, {"cp866", 866}, {"ibm869", 869}, {"cp870", 870},
    {"tis-620", 874}, {"dos-874", 874}, {"windows-874", 874}, {"iso-8859-11", 874},
    {"x-ebcdic-greekmodern", 875}, {"x-sjis", 932}, {"shift-jis", 932}, {"csshiftjis", 932},
    {"x-ms-cp932", 932}, {"shift_jis", 932}, {"ms_kanji", 932}, {"cswindows31j", 932}, {"cn-gb", 936},
    {"gbk", 936}, {"csgb2312", 936}, {"gb_2312-80", 936}, {"gb231280", 936}, {"gb2312-80", 936},
    {"gb2312", 936}, {"csiso58gb231280", 936}, {"csgb231280", 936}, {"chinese", 936}, {"iso-ir-58", 936},
    {"ksc_5601", 949}, {"korean", 949}, {"iso-ir-149", 949}, {"csksc56011987", 949}, {"ksc5601", 949},
    {"ks_c_5601-1987", 949}, {"ks_c_5601-1989", 949}, {"ks_c_5601", 949}, {"ks_c_5601_1987", 949},
    {"euc-kr", 949}, {"cn-big5", 950}, {"big5", 950}, {"x-x-big5", 950}, {"csbig5", 950}, {"cp1026", 1026},
    {"x-ebcdic-cp-us-euro", 1140}, {"x-ebcdic-denmarknorway-euro", 1142}, {"x-ebcdic-france", 1143},
    {"x-ebcdic-germany-euro", 1143}, {"x-ebcdic-finlandsweden-euro", 1143}, {"x-ebcdic-italy-euro", 1144},
    {"x-ebcdic-spain-euro", 1145}, {"x-ebcdic-uk-euro", 1146}, {"x-ebcdic-france-euro", 1147},
    {"x-ebcdic-international-euro", 1148}, {"x-ebcdic-icelandic-euro", 1149}, {"utf-16", 1200},
    {"unicode", 1200}, {"unicodefffe", 1201}, {"windows-1250", 1250}, {"x-cp1250", 1250},
    {"windows-1251", 1251}, {"x-cp1251", 1251}, {"us", 1252}, {"iso-ir-6", 1252}, {"windows-1252", 1252},
    {"x-ansi", 1252}, {"windows-1253", 1253}, {"windows-1254", 1254}, {"windows-1255", 1255},
    {"iso_8859-8-i", 1255}, {"cp1256", 1256}, {"windows-1256", 1256}, {"windows-1257", 1257},
    {"windows-1258", 1258}, {"johab", 1361}, {"macintosh", 10000}, {"x-mac-japanese", 10001},
    {"x-mac-chinesetrad", 10002}, {"x-mac-korean", 10003}, {"x-mac-arabic", 10004}, {"x-mac-hebrew", 10005},
    {"x-mac-greek", 10006}, {"x-mac-cyrillic", 10007}, {"x-mac-chinesesimp", 10008}, {"x-mac-ce", 10029},
    {"x-mac-icelandic", 10079}, {"x-mac-turkish", 10081}, {"x-chinese-cns", 20000}, {"x-chinese-eten", 20002},
    {"x-ia5", 20105}, {"x-ia5-german", 20106}, {"x-ia5-swedish", 20107}, {"x-ia5-norwegian", 20108},
    {"ansi_x3.4-1968", 20127}, {"ansi_x3.4-1986", 20127}, {"iso646-us", 20127}, {"ibm367", 20127},
    {"iso-ir-6us", 20127}, {"iso_646.irv:1991", 20127}, {"us-ascii", 20127}, {"ascii", 20127},
    {"cp367", 20127}, {"csascii", 20127}, {"x-ebcdic-germany", 20273}, {"x-ebcdic-denmarknorway", 20277},
    {"x-ebcdic-finlandsweden", 20278}, {"x-ebcdic-italy", 20280}, {"x-ebcdic-spain", 20284},
    {"x-ebcdic-uk", 20285}, {"x-ebcdic-japanesekatakana", 20290}, {"x-ebcdic-greek", 20423},
    {"x-ebcdic-hebrew", 20424}, {"x-ebcdic-koreanextended", 20833}, {"x-ebcdic-thai", 20838}, {"koi", 20866},
    {"koi8r", 20866}, {"koi8", 20866}, {"koi8-r", 20866}, {"cskoi8r", 20866}, {"x-ebcdic-icelandic", 20873},
    {"x-ebcdic-cyrillicrussian", 20880}, {"x-ebcdic-turkish", 20905},
    {"x-ebcdic-cyrillicserbianbulgarian", 21025}, {"koi8-ru", 21866}, {"koi8-u", 21866}, {"l1", 28591},
    {"ibm819", 28591}, {"iso-ir-100", 28591}, {"iso8859-1", 28591}, {"cp819", 28591}, {"iso-8859-1", 28591},
    {"iso_8859-1:1987", 28591}, {"latin1", 28591}, {"iso_8859-1", 28591}, {"l2", 28592},
    {"iso-ir-101", 28592}, {"iso8859-2", 28592}, {"csisolatin2", 28592}, {"iso-8859-2", 28592},
    {"iso_8859-2:1987", 28592}, {"latin2", 28592}, {"iso_8859-2", 28592}, {"l3", 28593},
    {"iso-ir-109", 28593}, {"iso-8859-3", 28593}, {"csiso", 28593}, {"iso_8859-3:1988", 28593},
    {"latin3", 28593}, {"iso_8859-3", 28593}, {"l4", 28594}, {"iso-ir-110", 28594}, {"csisolatin4", 28594},
    {"iso-8859-4", 28594}, {"iso_8859-4:1988", 28594}, {"latin4", 28594}, {"iso_8859-4", 28594},
    {"l5", 28595}, {"iso-ir-144", 28595}, {"csisolatin5", 28595}, {"iso-8859-5", 28595}, {"cyrillic", 28595},
    {"iso_8859-5:1988", 28595}, {"csisolatincyrillic", 28595}, {"iso_8859-5", 28595}, {"ecma-114", 28596},
    {"arabic", 28596}, {"csisolatinarabic", 28596}, {"iso-ir-127", 28596}, {"iso-8859-6", 28596},
    {"iso_8859-6:1987", 28596}, {"iso_8859-6", 28596}, {"ecma-118", 28597}, {"iso-ir-126", 28597},
    {"greek", 28597}, {"elot_928", 28597}, {"iso-8859-7", 28597}, {"csisolatingreek", 28597},
    {"iso_8859-7:1987", 28597}, {"greek8", 28597}, {"iso_8859-7", 28597}, {"hebrew", 28598},
    {"iso-ir-138", 28598}, {"visual", 28598}, {"csisolatinhebrew", 28598}, {"iso-8859-8", 28598},
    {"iso_8859-8:1988", 28598}, {"iso_8859-8", 28598}, {"iso_8859-9", 28599}, {"iso-ir-148", 28599},
    {"iso-8859-9", 28599}, {"iso_8859-9:1989", 28599}, {"latin5", 28599}, {"l9", 28605},
    {"iso_8859-15", 28605}, {"latin9", 28605}, {"iso-8859-15", 28605}, {"x-europa", 29001},
    {"iso-8859-8-i", 38598}, {"logical", 38598}, {"iso-2022-jp", 50220}, {"_iso-2022-jp", 50221},
    {"csiso2022jp", 50221}, {"_iso-2022-jp$sio", 50222}, {"csiso2022kr", 50225}, {"iso-2022-kr", 50225},
    {"x-ebcdic-japaneseandkana", 50930}, {"x-ebcdic-japaneseanduscanada", 50933},
    {"x-ebcdic-koreanandkoreanextended", 50933}, {"x-ebcdic-simplifiedchinese", 50935},
    {"x-ebcdic-traditionalchinese", 50937}, {"x-ebcdic-japaneseandjapaneselatin", 50939}, {"x-euc", 51932},
    {"extended_unix_code_packed_format_for_japanese", 51932}, {"cseucpkdfmtjapanese", 51932},
    {"euc-jp", 51932}, {"x-euc-jp", 51932}, {"euc-cn", 51936}, {"x-euc-cn", 51936}, {"cseuckr", 51949},
    {"hz-gb-2312", 52936}, {"x-iscii-de", 57002}, {"x-iscii-be", 57003}, {"x-iscii-ta", 57004},
    {"x-iscii-te", 57005}, {"x-iscii-as", 57006}, {"x-iscii-or", 57007}, {"x-iscii-ka", 57008},
    {"x-iscii-ma", 57009}, {"x-iscii-gu", 57010}, {"x-iscii-pa", 57011}, {"unicode-1-1-utf-7", 65000},
    {"x-unicode-2-0-utf-7", 65000}, {"csunicode11utf7", 65000}, {"utf-7", 65000},
    {"unicode-1-1-utf-8", 65001}, {"unicode-2-0-utf-8", 65001}, {"x-unicode-2-0-utf-8", 65001},
    {"utf-8", 65001},
};
// The division gives the row count only while kCharsets is visible as a whole array; on a pointer
// it would give a meaningless number. It follows the rows by itself when the table changes.
const std::size_t kCharsetCount = sizeof kCharsets / sizeof kCharsets[0];
// Stops the build when a row is added or dropped without changing 254 here, in the condition and
// in the message. It checks the count alone, so a misspelt name or a wrong code page still
// compiles.
static_assert(sizeof kCharsets / sizeof kCharsets[0] == 254, "254 names");

// Code pages that iconv converts here; the others are left unconverted.
const char* IconvName(int cp) {
    // Each result is a string literal, so the caller neither frees it nor needs to copy it to keep
    // it. A page recognised by kCharsets is not necessarily convertible: a new row whose page has
    // no case here is known by name but gets a null converter name.
    switch (cp) {
        case 37: return "IBM037";
        case 420: return "IBM420";
        case 437: return "IBM437";
        // Page 708 shares its converter with 28596, so "asmo-708" and "iso-8859-6" stay different
        // by number yet decode the same bytes alike.
        case 708: return "ISO-8859-6";
        case 737: return "CP737";
        case 775: return "CP775";
        case 850: return "CP850";
        case 852: return "CP852";
        case 857: return "CP857";
        case 861: return "CP861";
        case 862: return "CP862";
        case 866: return "CP866";
        case 869: return "CP869";
        case 870: return "IBM870";
        case 874: return "CP874";
        case 875: return "IBM875";
        case 932: return "CP932";
        // The GBK page, which xml_encoding.h also names as kAnsiCodePage. The empty encoding name
        // stands for that page but carries the number 0, which has no case here, so 0 has to be
        // replaced by 936 before this call.
        case 936: return "CP936";
        case 949: return "CP949";
        case 950: return "CP950";
        case 1026: return "IBM1026";
        case 1140: return "IBM1140";
        case 1142: return "IBM1142";
        case 1143: return "IBM1143";
        case 1144: return "IBM1144";
        case 1145: return "IBM1145";
        case 1146: return "IBM1146";
        case 1147: return "IBM1147";
        case 1148: return "IBM1148";
        case 1149: return "IBM1149";
        // The byte order is spelled out because plain "UTF-16" lets iconv look for a byte order
        // mark when reading and, in common implementations, write one of its own. With "UTF-16LE"
        // the output holds just the text's units, in the order kCodePageUtf16 promises.
        case 1200: return "UTF-16LE";
        case 1201: return "UTF-16BE";
        case 1250: return "CP1250";
        case 1251: return "CP1251";
        case 1252: return "CP1252";
        case 1253: return "CP1253";
        case 1254: return "CP1254";
        case 1255: return "CP1255";
        case 1256: return "CP1256";
        case 1257: return "CP1257";
        case 1258: return "CP1258";
        case 1361: return "JOHAB";
        case 10000: return "MACINTOSH";
        case 10007: return "MAC-CYRILLIC";
        case 10029: return "MAC-CENTRALEUROPE";
        case 10079: return "MAC-IS";
        case 20000: return "EUC-TW";
        // ASCII has no characters from 0x80 up, so iconv reports such a byte as an invalid
        // sequence instead of passing it through.
        case 20127: return "ASCII";
        case 20273: return "IBM273";
        case 20277: return "IBM277";
        case 20278: return "IBM278";
        case 20280: return "IBM280";
        case 20284: return "IBM284";
        case 20285: return "IBM285";
        case 20423: return "IBM423";
        case 20424: return "IBM424";
        case 20866: return "KOI8-R";
        case 20880: return "IBM880";
        case 20905: return "IBM905";
        case 21025: return "IBM1025";
        case 21866: return "KOI8-U";
        // Kept apart from 1252, since the two disagree on 0x80 to 0x9F. A text declared "latin1"
        // goes to 28591 and its byte 0x80 becomes the control character U+0080, while under
        // "windows-1252" the same byte is the euro sign, U+20AC.
        case 28591: return "ISO-8859-1";
        case 28592: return "ISO-8859-2";
        case 28593: return "ISO-8859-3";
        case 28594: return "ISO-8859-4";
        case 28595: return "ISO-8859-5";
        case 28596: return "ISO-8859-6";
        case 28597: return "ISO-8859-7";
        case 28598: return "ISO-8859-8";
        case 28599: return "ISO-8859-9";
        case 28605: return "ISO-8859-15";
        // Same byte values as 28598; the two pages differ in whether Hebrew is stored in logical
        // or visual order, which iconv does not rearrange.
        case 38598: return "ISO-8859-8";
        // These three pages differ in how they write half-width katakana. They fall through to one
        // converter, so that difference does not survive past this point.
        case 50220:
        case 50221:
        case 50222: return "ISO-2022-JP";
        case 50225: return "ISO-2022-KR";
        // This page and the other 509xx ones below mix one-byte and two-byte EBCDIC characters,
        // switched by shift codes. A conversion therefore has to start at the beginning of the
        // text, not in the middle.
        case 50930: return "IBM930";
        case 50933: return "IBM933";
        case 50935: return "IBM935";
        case 50937: return "IBM937";
        case 50939: return "IBM939";
        case 51932: return "EUC-JP";
        // Narrower than 936: "euc-cn" leads here and covers the GB 2312 characters, while "gb2312"
        // leads to CP936, which also accepts the GBK additions.
        case 51936: return "EUC-CN";
        case 51949: return "EUC-KR";
        // Also stateful: a plus sign opens a base64 run, so "+AKM-" decodes to the single
        // character U+00A3.
        case 65000: return "UTF-7";
        case 65001: return "UTF-8";
        // Reached by 0 and -1, by 65005 for UTF-32, and by pages that do have rows, such as 720 or
        // 57002 to 57011. A caller has to test for null before handing the result to iconv_open.
        default: return nullptr;
    }
}

}  // namespace xml
