#include "GSizeBase.h"

template class GSizeBase<double>;
