#include "xml/xml_document.h"

bool CXmlDocument::WriteKey(const std::string& path, const char* root, const char* key, const char* text) {
    if (!root || !key || !*key || !Load(path)) return false;
    ResetPosition();
    if (!FindElement(root) || !EnterElement()) return false;
    if (FindElement(key)) return false;  // an existing key is left as it is
    ResetMainPosition();
    // After the root's last child, so the other keys keep their order.
    while (FindElement(nullptr)) {
    }
    if (!AddElement(key, text ? text : "", 0)) return false;
    (void)Save(path);
    return true;
}
