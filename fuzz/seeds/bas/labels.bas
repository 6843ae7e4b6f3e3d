auto @start
# labels
@start: CLS
PRINT "\{i2p6}\a\::\#0x41\{a1,2}\{t5}";@start
GO TO @start
var a: Num = 1.5
var s$: Str = "x""y"
var i: NumFOR = 1,10,1,20,2
var m: NumArray(2,2) = 1,2,3,4
var t$: StrArray(2,2) = "abcd"
