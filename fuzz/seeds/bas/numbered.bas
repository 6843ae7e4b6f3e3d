10 REM \* \`
20 DEF FN f(x,y$)=x+VAL y$: PRINT FN f(1e3,"2");BIN 101
30 PRINT "ab\
cd"
check 1
auto 10
