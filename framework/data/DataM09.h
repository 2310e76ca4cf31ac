#pragma once
// TdmZuvel09 (dmZuvel09): the ready-made master/detail providers of payable and receivable deposits, payable
// orders.

#include "framework/data/DocModule.h"

class TdmZuvel09 : public TZuvelDocModule {
public:
    explicit TdmZuvel09(QObject* owner = nullptr);
    ~TdmZuvel09() override;

    TZuvelDocProvider* ApDps = nullptr;   // qyApDps, pvApDps
    TZuvelDocProvider* ArDps = nullptr;   // qyArDps, pvArDps
    TZuvelDocProvider* ApOrder = nullptr; // qyApOrder, pvApOrder

    // Field set-up of client datasets of these documents (handlers and field hooks).
    static void SetupTranPaypProperties(zv::TClientDataSet& DataSet);
    static void SetupTranPayrProperties(zv::TClientDataSet& DataSet);
    static void SetupTranPayFProperties(zv::TClientDataSet& DataSet);
};

// Created at start-up by each program; nullptr before and after.
extern TdmZuvel09* dmZuvel09;
