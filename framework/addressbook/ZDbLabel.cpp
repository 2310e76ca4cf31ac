/*
 * Sets a dataset field's display label by name; an absent field is ignored.
 */
#include "framework/addressbook/ZDbLabel.h"

void SetFieldLabel(zv::TClientDataSet& DataSet, const QString& FieldName, const QString& Caption) {
    if (zv::TField* f = DataSet.FindField(FieldName))
        f->SetDisplayLabel(Caption);
}
