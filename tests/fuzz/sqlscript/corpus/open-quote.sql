SELECT 'unfinished
; still inside
