// framework/core/GPlatformEncodingFactory.cpp - the installed platform-encoding factory.
#include "GPlatformEncodingFactory.h"

GPlatformEncodingFactory* GPlatformEncodingFactory::sPlatformEncodingFactory = nullptr;

void GPlatformEncodingFactory::SetInstance(GPlatformEncodingFactory* factory)
{
    if (factory == sPlatformEncodingFactory) return;  // installing it again must not delete it
    delete sPlatformEncodingFactory;
    sPlatformEncodingFactory = factory;
}
