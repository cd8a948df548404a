/* Chains values: kAfterSet is 8, kFromKnown 7 and kAfterKnown 8. */
enum Chained {
    kFromUnknown = kNowhere,
    kAfterUnknown,
    kSetAgain = 7,
    kAfterSet,
    kFromKnown = kSetAgain,
    kAfterKnown,
};
