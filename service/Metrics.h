#pragma once
// /metrics in the Prometheus text format: per account (label uin) its scan
// state and connection, and since its login its rounds by how they ended,
// welcomes perfect and imperfect, gold, experience and praise gained and
// reconnections; for the process the accounts by state, the
// scheduler's queue and late ticks, resident memory and open files. Counters only rise; gauges say what is now.

#include <string>

class ServiceAccounts;

std::string MetricsText(const ServiceAccounts& accounts);
