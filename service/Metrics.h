#pragma once
// /metrics in the Prometheus text format: per account (label uin) its scan
// state and connection; for the process the accounts by state, resident
// memory and open files. Counters only rise; gauges say what is now.

#include <string>

class ServiceAccounts;

std::string MetricsText(const ServiceAccounts& accounts);
