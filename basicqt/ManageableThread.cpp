// basicqt/ManageableThread.cpp - the meta object lives in this layer's library.
#include "ManageableThread.h"
