#include "clientdb/pic_store.h"

#include <fstream>
#include <iterator>

#include "clientdb/client_db.h"
#include "clientdb/cppsqlite3.h"
#include "deps.h"
#include "platform/paths.h"

namespace clientdb {
namespace {

std::string ClientDbPath() {
    return AnsiToUtf8(deps::AppDir() + "client.db");
}

bool PlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

}  // namespace

void CDbPicOper::SavePicture(const std::string& name) {
    if (!PlainFileName(name)) return;
    std::ifstream in(platform::JoinPath(AnsiToUtf8(deps::AppDir()), AnsiToUtf8("image\\" + name)),
                     std::ios::binary);
    if (!in) return;
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    deps::DebugOutLine(std::to_string(bytes.size()));
    if (bytes.empty()) return;
    try {
        CppSQLite3DB db;
        db.open(ClientDbPath().c_str());
        // Image is written too, so that the read, which selects Image, finds it.
        CppSQLite3Statement st =
            db.compileStatement("insert into PicInBinary(ImageName,ImageInBinary,Image) values(?,?,?)");
        st.bind(1, name.c_str());
        st.bind(2, bytes.data(), static_cast<int>(bytes.size()));
        st.bind(3, bytes.data(), static_cast<int>(bytes.size()));
        st.execDML();
        st.finalize();
        db.close();
    } catch (const CppSQLite3Exception& e) {
        deps::DebugOutLine(e.errorMessage());
    }
}

void CDbPicOper::LoadPicture(const std::string& name, std::vector<unsigned char>& bytes, long& length) {
    try {
        CppSQLite3DB db;
        db.open(ClientDbPath().c_str());
        CppSQLite3Statement st =
            db.compileStatement("select Image, ImageWidth, ImageHeight from PicInBinary where ImageName=?");
        st.bind(1, name.c_str());
        CppSQLite3Query q = st.execQuery();
        while (!q.eof()) {
            int n = 0;
            const unsigned char* blob = q.getBlobField(0, n);
            bytes.assign(blob, blob + n);
            length = n;
            deps::DebugOutLine(std::to_string(n));
            q.nextRow();
        }
        q.finalize();
        st.finalize();
        db.close();
    } catch (const CppSQLite3Exception& e) {
        deps::DebugOutLine(e.errorMessage());
    }
}

}  // namespace clientdb
