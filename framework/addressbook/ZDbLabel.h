#pragma once
// Column captions of a search result.

#include "platform/dataset/ClientDataSet.h"

#include <QString>

// The field's display label becomes the caption when the dataset has a field of that name.
void SetFieldLabel(zv::TClientDataSet& DataSet, const QString& FieldName, const QString& Caption);
