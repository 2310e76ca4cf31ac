#pragma once
// The field-definition (.ttx) file: one line per field of the print dataset, for designing report
// files outside the program.

#include "platform/dataset/ClientDataSet.h"

#include <QString>
#include <functional>

// A whole number in [0, bound): the sample values of number fields.
using TSampleRandom = std::function<int(int bound)>;

// Name, type word, length and sample, each followed by a tab.
QString FieldDefLine(const zv::TField& Field, const TSampleRandom& Random = {});
// Every field of the dataset in order, lines joined by CR LF, written over the file (UTF-8).
// False when the file cannot be written.
bool WriteFieldDefFile(const zv::TClientDataSet& DataSet, const QString& FileName,
                       const TSampleRandom& Random = {});
