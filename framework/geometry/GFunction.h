// framework/geometry/GFunction.h - the abstract function from n input values to m output values
// in the manner of PDF functions: a domain, an optional range, an evaluation.
#ifndef FRAMEWORK_GEOMETRY_GFUNCTION_H
#define FRAMEWORK_GEOMETRY_GFUNCTION_H

#include "GTable.h"

#include <cstdint>

class GFunction
{
public:
    GFunction() = default;
    /// Nothing is copied: a function has no fields of its own.
    GFunction(const GFunction&) = default;
    GFunction& operator=(const GFunction&) = default;
    virtual ~GFunction() = default;

    virtual void GetOutputValues(const GTable<double>& inputs, GTable<double>& outputs) const = 0;
    virtual int32_t GetNumberOfInputValues() const = 0;
    virtual int32_t GetNumberOfOutputValues() const = 0;
    /// Entries of the domain table: twice the inputs.
    virtual int32_t GetNrDomainElements() const = 0;
    virtual int32_t GetNrRangeElements() const = 0;
    /// Min and max per input.
    virtual const GTable<double>& GetDomain() const = 0;
    /// Min and max per output, or null.
    virtual const GTable<double>* GetRange() const = 0;
    virtual bool CanSetNumberOfOutputValues(int32_t) { return false; }
    virtual bool SetNumberOfOutputValues(int32_t) { return false; }
};

#endif // FRAMEWORK_GEOMETRY_GFUNCTION_H
