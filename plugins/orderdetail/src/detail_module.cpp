/*
 * Holds the one DetailModule that the window and its pages share, built on the first call of
 * Module().
 */
#include "detail_module.h"

DetailModule& Module() {
    static DetailModule module;
    return module;
}
