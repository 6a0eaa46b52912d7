// home_page.cpp: the program's page on the web, as the build sets it. A file of its own, so that the
// address is given to one small object (a test program builds it again with an address of its own).
#include "app/window.h"

#ifndef MIRABO_HOME_PAGE
#define MIRABO_HOME_PAGE ""
#endif

const char* const HOME_PAGE = MIRABO_HOME_PAGE;
