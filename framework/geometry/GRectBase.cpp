#include "GRectBase.h"

template class GRectBase<double>;
