#pragma once

// CDbPicOper: pictures of the image folder kept as binary values in the
// PicInBinary table of client.db, named by their file name.

#include <string>
#include <vector>

namespace clientdb {

class CDbPicOper {
public:
    virtual ~CDbPicOper() = default;

    // Stores image/<name> of the program directory; a missing or empty file,
    // a name that is not a plain file name, or any store failure stores nothing.
    void SavePicture(const std::string& name);
    // The bytes of the last row named so; bytes and length stay as they were
    // when there is none.
    void LoadPicture(const std::string& name, std::vector<unsigned char>& bytes, long& length);
};

}  // namespace clientdb

using clientdb::CDbPicOper;
