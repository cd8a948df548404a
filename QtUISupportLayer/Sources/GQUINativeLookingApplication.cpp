// QtUISupportLayer/Sources/GQUINativeLookingApplication.cpp
#include "GQUINativeLookingApplication.h"

namespace {

// QApplication keeps references to both for its whole life.
int sArgumentCount = 1;
char sEmptyArgument[1] = {0};
char* sArguments[2] = {sEmptyArgument, nullptr};

} // namespace

GQUINativeLookingApplication::GQUINativeLookingApplication() : QApplication(sArgumentCount, sArguments) {}

GQUINativeLookingApplication::~GQUINativeLookingApplication() = default;
