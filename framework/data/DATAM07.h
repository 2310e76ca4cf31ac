#pragma once
// TdmZuvel07 (dmZuvel07): the ready-made master/detail providers of payments, receipts, beginning balances,
// commission payments.

#include "framework/data/DocModule.h"

class TdmZuvel07 : public TZuvelDocModule {
public:
    explicit TdmZuvel07(QObject* owner = nullptr);
    ~TdmZuvel07() override;

    TZuvelDocProvider* PaymentP = nullptr;    // qyPaymentP, pvPaymentP
    TZuvelDocProvider* PaymentR = nullptr;    // qyPaymentR, pvPaymentR
    TZuvelDocProvider* Arbegin = nullptr;     // qyArbegin, pvArbegin
    TZuvelDocProvider* ApBegin = nullptr;     // qyApBegin, pvApBegin
    TZuvelDocProvider* CqinBegin = nullptr;   // qyCqinBegin, pvCqinBegin
    TZuvelDocProvider* CqBkBegin = nullptr;   // qyCqBkBegin, pvCqBkBegin
    TZuvelDocProvider* CommPayment = nullptr; // qyCommPayment, pvCommPayment

    // Field set-up of client datasets of these documents (handlers and field hooks).
    static void SetupPosPaidInProperties(zv::TClientDataSet& DataSet);
    static void SetupArDepositProperties(zv::TClientDataSet& DataSet);
    static void SetupApDepositProperties(zv::TClientDataSet& DataSet);
};

// Created at start-up by each program; nullptr before and after.
extern TdmZuvel07* dmZuvel07;
