#include "shell/login_seams.h"

LoginSeams& GetLoginSeams() {
    static LoginSeams seams;
    return seams;
}
