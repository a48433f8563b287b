/*
 * Sets one end of a generator's range and, when the range would be empty or reversed, moves the
 * other end one day past it.
 */
#include "date/Generator.h"

#include "date/Date.h"
#include "date/Exception.h"

namespace mw::date {

void Generator::AssignBegin(Date& begin, Date& end, const Date& date)
{
    if (!date.IsValid()) {
        MW_THROW(Exception(ExceptionCode::INVALID_DATE));
    }
    begin = date;
    if (begin < end) {
        return;
    }
    // AddDays works on a copy, so begin keeps the date just set.
    Date newEnd = begin;
    end = newEnd.AddDays(1);
}

void Generator::AssignEnd(Date& begin, Date& end, const Date& date)
{
    if (!date.IsValid()) {
        MW_THROW(Exception(ExceptionCode::INVALID_DATE));
    }
    end = date;
    if (begin < end) {
        return;
    }
    Date newBegin = end;
    begin = newBegin.SubtractDays(1);
}

}  // namespace mw::date
