#pragma once

#include "data/servicedatabase.h"

#include <QString>

namespace vt {

// A service's address from the database as the program may open it: the
// address itself when it is an http or https URL, else empty.
QString OpenableServiceAddress(const QString &address);

// What the details dialog shows of a service, in the active interface
// language.
struct ServiceDetailTexts {
    QString name;
    QString country;
    QString flagCode; // the code whose flag picture is shown (may be empty)
    QString category;
    QString automatic;
    QString fee;
    QString ranking;
    QString delay;
    QString lastSubmission;
    QString comment;
    QString startCaption;
    QString startAddress; // http or https only; the demonstration page when the service has none
    QString submitCaption;
    QString submitAddress;
};

ServiceDetailTexts DescribeService(const ServiceRecord &service);

} // namespace vt
